# The target `dist`: the folder that a user copies to a USB stick. It is made anew each time, so that it
# holds nothing else. The kfw.exe beside it keeps its symbols.

set(DIST_DIR ${PROJECT_BINARY_DIR}/dist)
set(dist_inputs)
set(dist_commands)

macro(dist_add source destination)
    list(APPEND dist_inputs ${source})
    list(APPEND dist_commands COMMAND install -D --mode=644 ${source} ${DIST_DIR}/${destination})
endmacro()

dist_add(${SEVENZIP_SOURCE_DIR}/DOC/License.txt licenses/7-Zip/License.txt)
dist_add(${SEVENZIP_SOURCE_DIR}/DOC/copying.txt licenses/7-Zip/copying.txt)
dist_add(${WEBP_SOURCE_DIR}/COPYING licenses/libwebp/COPYING.txt)
dist_add(${WEBP_SOURCE_DIR}/PATENTS licenses/libwebp/PATENTS.txt)

set(themes_dir ${PROJECT_SOURCE_DIR}/resources/themes)
file(GLOB_RECURSE theme_files CONFIGURE_DEPENDS RELATIVE ${themes_dir} ${themes_dir}/*)
foreach(file IN LISTS theme_files)
    dist_add(${themes_dir}/${file} tools/QVR/themes/${file})
endforeach()

add_custom_command(
    OUTPUT ${DIST_DIR}/kfw.exe
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${DIST_DIR}
    ${dist_commands}
    COMMAND ${CMAKE_STRIP} -o ${DIST_DIR}/kfw.exe $<TARGET_FILE:kfw>
    DEPENDS kfw ${dist_inputs}
    COMMENT "Assembling dist/"
    VERBATIM)
add_custom_target(dist ALL DEPENDS ${DIST_DIR}/kfw.exe)
