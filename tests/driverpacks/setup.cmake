set(bcj2 -m0=BCJ2 -m1=LZMA -m2=LZMA -m3=LZMA -mb0:1 -mb0s1:2 -mb0s2:3)
foreach(solid IN ITEMS on off)
    add_test_archive(indexer/lzma-${solid}.7z indexer/pack -m0=LZMA -ms=${solid})
    add_test_archive(indexer/lzma2-${solid}.7z indexer/pack -m0=LZMA2 -ms=${solid})
    add_test_archive(indexer/bcj2-${solid}.7z indexer/pack ${bcj2} -ms=${solid})
endforeach()

# Its files lie in it as they are, so that a test can find one and damage it.
add_test_archive(indexer/stored.7z indexer/pack -m0=Copy)
# The 7z reader cannot unpack these methods, nor content that is encrypted.
add_test_archive(indexer/bzip2.7z indexer/pack -m0=BZip2)
add_test_archive(indexer/ppmd.7z indexer/pack -m0=PPMd)
add_test_archive(indexer/swap4.7z indexer/pack -m0=Swap4 -m1=LZMA)
add_test_archive(indexer/aes.7z indexer/pack -pexample)
add_test_archive(indexer/aes-headers.7z indexer/pack -pexample -mhe=on)

# 7-Zip gives no file such a name when it adds it, but does not mind when it renames one.
set(unsafe ${CMAKE_CURRENT_BINARY_DIR}/indexer/unsafe.7z)
file(GLOB unsafe_files ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/indexer/unsafe/*)
add_test_input(indexer/unsafe.7z
    COMMAND ${CMAKE_COMMAND} -E rm -f ${unsafe}
    COMMAND 7zz a -bso0 -bsp0 ${unsafe} ${unsafe_files}
    COMMAND 7zz rn -bso0 -bsp0 ${unsafe} absolute.inf /absolute.inf drive.inf C:/drive.inf
        climbing.inf ../climbing.inf returning.inf sub/../../returning.cat
    DEPENDS ${unsafe_files})

# One solid block that takes the decoder many steps, with INFs before and after a large file that hardly
# packs, and another such file after the last INF.
set(long_folder ${CMAKE_CURRENT_BINARY_DIR}/indexer/long)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/indexer/pack/ DESTINATION ${long_folder})
foreach(noise IN ITEMS root.dat sub/zz.dat)
    if(NOT EXISTS ${long_folder}/${noise})
        string(LENGTH ${noise} seed)
        string(RANDOM LENGTH 1000000 RANDOM_SEED ${seed} content)
        file(WRITE ${long_folder}/${noise} ${content})
    endif()
endforeach()
foreach(method IN ITEMS lzma lzma2)
    add_test_archive(indexer/${method}-long.7z ${long_folder} -m0=${method} -ms=on -mf=off)
endforeach()
