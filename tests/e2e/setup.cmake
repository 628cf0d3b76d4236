add_library(backtrace MODULE fixtures/backtrace.cpp)
set_target_properties(backtrace PROPERTIES PREFIX "")
target_link_libraries(backtrace PRIVATE project_options)
add_dependencies(${test_target} backtrace)

# Archives that the 7z reader cannot unpack: a method that it lacks, a filter that it lacks, encrypted content.
add_test_archive(e2e/ppmd.7z packs/network -m0=PPMd)
add_test_archive(e2e/swap4.7z packs/network -m0=Swap4 -m1=LZMA)
add_test_archive(e2e/encrypted.7z packs/network -pexample)
