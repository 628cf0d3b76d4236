# The libraries of Windows that are not among its KnownDLLs on every version from 2000 to 8.1, so that Windows
# would look for them beside the program first. The programs are linked with delay-import libraries for
# them, made here, and their delay-load hook (src/foundation/systemlibrary.h) loads each library from the
# system folder by its full path when its first function is called.
#
# Each list names the functions used from one library as 32-bit code calls them, with the bytes of their
# arguments. One that is missing here does not link into kfw.exe, which takes these libraries in no other way.

set(msimg32_functions AlphaBlend@44)
set(newdev_functions UpdateDriverForPlugAndPlayDevicesW@20)
set(setupapi_functions
    CM_Get_DevNode_Status@16 SetupDiDestroyDeviceInfoList@4 SetupDiEnumDeviceInfo@12
    SetupDiGetClassDescriptionW@16 SetupDiGetClassDevsW@16 SetupDiGetDeviceInstanceIdW@20
    SetupDiGetDeviceRegistryPropertyW@28 SetupDiLoadClassIcon@12)

# add_delayload_libraries(<target> <dlltool> 32|64 <library>...)
# Makes <target> an interface library that links the delay-import libraries of those, one file each. Sets
# <target>_FILES to the files, and <target>_OPTIONS to the options that a program linked with them needs.
function(add_delayload_libraries target dlltool bits)
    set(files)
    set(options)
    foreach(library IN LISTS ARGN)
        set(exports ${${library}_functions})
        set(symbol_prefix _)
        if(bits EQUAL 64)
            list(TRANSFORM exports REPLACE "@[0-9]+$" "")
            set(symbol_prefix)
        endif()
        # The linker leaves out the code of an import library's entry unless something calls the function by
        # name, which code that calls through the import table does not. Here that code is what loads the
        # library, so each function is named to the linker.
        list(TRANSFORM exports PREPEND "-Wl,--undefined=${symbol_prefix}" OUTPUT_VARIABLE references)
        list(APPEND options ${references})

        list(JOIN exports "\n" exports)
        set(folder ${PROJECT_BINARY_DIR}/delayload/${target})
        file(GENERATE OUTPUT ${folder}/${library}.def CONTENT "LIBRARY ${library}.dll\nEXPORTS\n${exports}\n")
        add_custom_command(
            OUTPUT ${folder}/lib${library}.a
            COMMAND ${dlltool} --kill-at --input-def ${library}.def --output-delaylib lib${library}.a
            WORKING_DIRECTORY ${folder}
            DEPENDS ${folder}/${library}.def
            VERBATIM)
        list(APPEND files ${folder}/lib${library}.a)
    endforeach()

    add_custom_target(${target}_files DEPENDS ${files})
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${files})
    target_link_options(${target} INTERFACE ${options})
    add_dependencies(${target} ${target}_files)
    set(${target}_FILES ${files} PARENT_SCOPE)
    set(${target}_OPTIONS ${options} PARENT_SCOPE)
endfunction()

add_delayload_libraries(systemlibraries ${CMAKE_DLLTOOL} 32 msimg32 newdev setupapi)
# The hooks of src/foundation/systemlibrary.cpp, which would otherwise lose to the CRT's empty ones.
target_link_options(systemlibraries INTERFACE
    -Wl,--undefined=___pfnDliNotifyHook2 -Wl,--undefined=___pfnDliFailureHook2)
