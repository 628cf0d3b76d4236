# install64.exe, which installs drivers on 64-bit Windows, and the resource that holds it. CMake knows one
# compiler for each language, so the 64-bit one is called by hand.

find_program(HELPER64_COMPILER x86_64-w64-mingw32-g++-win32 REQUIRED)
find_program(HELPER64_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
find_program(HELPER64_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
find_program(HELPER64_WINDRES x86_64-w64-mingw32-windres REQUIRED)
add_delayload_libraries(helper64_systemlibraries ${HELPER64_DLLTOOL} 64 newdev)

set(helper64_dir ${PROJECT_SOURCE_DIR}/src/install/helper64)
set(helper64_program ${PROJECT_BINARY_DIR}/helper64/install64.exe)

# The C++ headers are left out, since they swap the printf of Windows for one that trebles the size. Without
# a time stamp, the same source always gives the same bytes.
set(HELPER64_OPTIONS
    -std=c++20 -Os -s -static -nostdinc++ -fno-exceptions -fno-rtti -Wall -Wextra -Werror
    -DUNICODE -DWIN32_LEAN_AND_MEAN -D__USE_MINGW_ANSI_STDIO=0 -I${PROJECT_SOURCE_DIR}/src
    -Wl,--no-insert-timestamp,--nxcompat,--dynamicbase)

set(helper64_resources ${PROJECT_BINARY_DIR}/helper64/install64-resources.o)
add_custom_command(
    OUTPUT ${helper64_resources}
    COMMAND ${HELPER64_WINDRES} -O coff -I ${helper64_dir} -o ${helper64_resources} ${helper64_dir}/install64.rc
    DEPENDS ${helper64_dir}/install64.rc ${helper64_dir}/install64.manifest
    VERBATIM)

add_custom_command(
    OUTPUT ${helper64_program}
    COMMAND ${HELPER64_COMPILER} ${HELPER64_OPTIONS} -o ${helper64_program} ${helper64_dir}/main.cpp
        ${helper64_resources} ${helper64_systemlibraries_FILES} ${helper64_systemlibraries_OPTIONS}
    DEPENDS ${helper64_dir}/main.cpp ${helper64_dir}/result.h ${helper64_resources}
            ${helper64_systemlibraries_FILES} ${PROJECT_SOURCE_DIR}/src/foundation/systemlibrary.h
    COMMENT "Building the 64-bit helper"
    VERBATIM)

target_sources(resources PRIVATE ${helper64_dir}/helper64.rc)
set_source_files_properties(${helper64_dir}/helper64.rc PROPERTIES
    OBJECT_DEPENDS ${helper64_program} INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/helper64)
