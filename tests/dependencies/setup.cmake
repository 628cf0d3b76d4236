# The picture's sixteen bytes are the letters a to p: R, G, B and A of four pixels.
set(picture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/dependencies/pixels.pam)
add_test_input(pixels.webp COMMAND cwebp -quiet -lossless ${picture} -o pixels.webp DEPENDS ${picture})

add_test_archive(lzma2.7z dependencies -m0=LZMA2)
add_test_archive(bcj2.7z dependencies -mf=BCJ2)
add_test_archive(delta.7z dependencies -mf=Delta:4)
