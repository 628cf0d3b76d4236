# Lets clang-tidy read code that is compiled for MinGW. Clang does not find Debian's MinGW C++ headers by
# itself, and cannot read GCC's intrinsics, so it is told the target and the former alone.

set(KFW_CLANG_TIDY "" CACHE STRING "The clang-tidy to run on src/; none when empty")

if(KFW_CLANG_TIDY)
    set(tidy_includes ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(FILTER tidy_includes INCLUDE REGEX "/c\\+\\+")
    list(TRANSFORM tidy_includes PREPEND --extra-arg=-isystem)
    set(TIDY_COMMAND ${KFW_CLANG_TIDY} --quiet --extra-arg=--target=${MINGW_TARGET} ${tidy_includes})
endif()
