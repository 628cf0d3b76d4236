# Here the installer runs inside the test program, so the stand-in for newdev.dll is linked into that.
target_sources(${test_target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/newdev/newdev.cpp)

foreach(codec IN ITEMS LZMA LZMA2 Copy)
    add_test_archive(codecs/${codec}.7z packs/sound -m0=${codec})
endforeach()
foreach(filter IN ITEMS BCJ BCJ2 PPC IA64 ARM ARMT SPARC Delta Swap2 Swap4)
    add_test_archive(codecs/${filter}.7z packs/sound -m0=${filter} -m1=LZMA)
endforeach()
add_test_archive(encrypted.7z packs/sound -psecret)
