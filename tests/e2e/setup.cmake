add_library(backtrace MODULE fixtures/backtrace.cpp)
set_target_properties(backtrace PROPERTIES PREFIX "")
target_link_libraries(backtrace PRIVATE project_options)
add_dependencies(${test_target} backtrace)
