# 7-Zip's console program in its reduced edition, which knows the 7z format and its codecs.
#   archiver            a library that runs it inside our process, through archiver.patch
#   archiver_original   the program as its authors ship it, for the benchmark; built only on request

set(archiver_sources)
function(archiver_add folder suffix)
    list(TRANSFORM ARGN REPLACE ".+" "${SEVENZIP_SOURCE_DIR}/${folder}/\\0.${suffix}")
    set(archiver_sources ${archiver_sources} ${ARGN} PARENT_SCOPE)
endfunction()

# The rest of the C folder comes from lzmasdk.
archiver_add(C c
    Aes AesOpt Bcj2Enc Lzma2DecMt Lzma2Enc MtCoder MtDec Sha256 Sha256Opt SwapBytes Threads)
archiver_add(CPP/Common cpp
    CommandLineParser CRC CrcReg DynLimBuf IntToString ListFileUtils LzFindPrepare MyString MyVector
    Sha256Prepare Sha256Reg StdInStream StdOutStream StringConvert StringToInt UTFConvert Wildcard)
archiver_add(CPP/Windows cpp
    DLL ErrorMsg FileDir FileFind FileIO FileLink FileName FileSystem MemoryLock PropVariant PropVariantConv
    Registry System SystemInfo TimeUtils)
archiver_add(CPP/7zip/Common cpp
    CreateCoder CWrappers FilePathAutoRename FileStreams FilterCoder InBuffer InOutTempBuffer LimitedStreams
    MethodId MethodProps MultiOutStream OffsetStream OutBuffer ProgressUtils PropId StreamBinder StreamObjects
    StreamUtils UniqBlocks VirtThread)
archiver_add(CPP/7zip/Archive cpp SplitHandler)
archiver_add(CPP/7zip/Archive/Common cpp
    CoderMixer2 DummyOutStream HandlerOut InStreamWithCRC ItemNameUtils MultiStream OutStreamWithCRC
    ParseProperties)
archiver_add(CPP/7zip/Archive/7z cpp
    7zCompressionMode 7zDecode 7zEncode 7zExtract 7zFolderInStream 7zHandler 7zHandlerOut 7zHeader 7zIn 7zOut
    7zProperties 7zRegister 7zSpecStream 7zUpdate)
archiver_add(CPP/7zip/Compress cpp
    Bcj2Coder Bcj2Register BcjCoder BcjRegister BranchMisc BranchRegister ByteSwap CopyCoder CopyRegister
    DeltaFilter Lzma2Decoder Lzma2Encoder Lzma2Register LzmaDecoder LzmaEncoder LzmaRegister)
archiver_add(CPP/7zip/Crypto cpp 7zAes 7zAesRegister MyAes MyAesReg RandGen)
archiver_add(CPP/7zip/UI/Common cpp
    ArchiveOpenCallback Bench DefaultName EnumDirItems Extract ExtractingFilePath HashCalc LoadCodecs
    OpenArchive PropIDUtils SetProperties SortUtils TempFiles UpdateAction UpdateCallback UpdatePair
    UpdateProduce)
archiver_add(CPP/7zip/UI/Console cpp
    BenchCon ConsoleClose HashCon List OpenCallbackConsole PercentPrinter UpdateCallbackConsole UserInputUtils)

add_library(archiver_common OBJECT ${archiver_sources})
target_compile_definitions(archiver_common PUBLIC Z7_PROG_VARIANT_R)
# GCC 12 gives a stdcall method and the part that it splits off the same section, and then rejects that.
target_compile_options(archiver_common PUBLIC -fno-function-sections)
target_link_libraries(archiver_common PUBLIC lzmasdk oleaut32 uuid)

# The patch is applied to copies, which lie as deep as their originals because they include by "../".
set(archiver_patch ${CMAKE_CURRENT_LIST_DIR}/archiver.patch)
set(original_dir ${SEVENZIP_SOURCE_DIR}/CPP/7zip)
set(patched_dir ${PROJECT_BINARY_DIR}/archiver/CPP/7zip)
set(patched_files
    UI/Common/ArchiveCommandLine.cpp UI/Common/ArchiveExtractCallback.cpp UI/Common/Update.cpp
    UI/Console/ExtractCallbackConsole.cpp UI/Console/Main.cpp UI/Console/MainAr.cpp)
list(TRANSFORM patched_files PREPEND ${original_dir}/ OUTPUT_VARIABLE original_sources)
list(TRANSFORM patched_files PREPEND ${patched_dir}/ OUTPUT_VARIABLE patched_sources)
add_custom_command(
    OUTPUT ${patched_sources}
    COMMAND cp --parents ${patched_files} ${patched_dir}
    COMMAND patch --quiet --force --no-backup-if-mismatch --fuzz=0 -p1 -d ${patched_dir} -i ${archiver_patch}
    WORKING_DIRECTORY ${original_dir}
    DEPENDS ${archiver_patch} ${original_sources}
    COMMENT "Patching 7-Zip's console program"
    VERBATIM)

add_library(archiver_library STATIC ${patched_sources})
target_include_directories(archiver_library PRIVATE src ${original_dir}/UI/Common ${original_dir}/UI/Console)
target_link_libraries(archiver_library PRIVATE archiver_common)

# Formats and codecs register through static constructors that nothing refers to.
add_library(archiver INTERFACE)
target_link_libraries(archiver INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,archiver_library>")

add_executable(archiver_original EXCLUDE_FROM_ALL ${original_sources} ${SEVENZIP_SOURCE_DIR}/C/DllSecur.c)
target_link_libraries(archiver_original PRIVATE archiver_common)
