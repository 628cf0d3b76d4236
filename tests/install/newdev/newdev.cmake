# The stand-in for newdev.dll, in both widths. Each has a folder to itself, so that no program finds it
# by accident.

set(newdev_source ${CMAKE_CURRENT_LIST_DIR}/newdev.cpp)
add_test_input(newdev32/newdev.dll
    COMMAND ${CMAKE_CXX_COMPILER} ${HELPER64_OPTIONS} -shared -Wl,--kill-at -o newdev32/newdev.dll ${newdev_source}
    DEPENDS ${newdev_source})
add_test_input(newdev64/newdev.dll
    COMMAND ${HELPER64_COMPILER} ${HELPER64_OPTIONS} -shared -o newdev64/newdev.dll ${newdev_source}
    DEPENDS ${newdev_source})
