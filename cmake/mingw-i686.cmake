# Toolchain: 32-bit Windows with Debian's MinGW-w64. Its win32 thread model needs no pthreads library,
# which would import functions that Windows 2000 lacks.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MINGW_TARGET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TARGET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${MINGW_TARGET}-g++-win32)
set(CMAKE_RC_COMPILER ${MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
