# The LZMA SDK, which is the C folder of 7-Zip: LZMA86 streams and the 7z reader.

set(SEVENZIP_SOURCE_DIR ${DEPENDENCIES_DIR}/7zip)

set(lzmasdk_sources
    7zAlloc.c 7zArcIn.c 7zBuf.c 7zCrc.c 7zCrcOpt.c 7zDec.c 7zFile.c 7zStream.c
    Alloc.c Bcj2.c Bra.c Bra86.c BraIA64.c CpuArch.c Delta.c
    LzFind.c Lzma2Dec.c Lzma86Dec.c Lzma86Enc.c LzmaDec.c LzmaEnc.c)
list(TRANSFORM lzmasdk_sources PREPEND ${SEVENZIP_SOURCE_DIR}/C/)

add_library(lzmasdk STATIC ${lzmasdk_sources})
target_include_directories(lzmasdk SYSTEM PUBLIC ${SEVENZIP_SOURCE_DIR}/C)
# Z7_ST leaves out the encoder's second thread.
target_compile_definitions(lzmasdk PRIVATE Z7_ST)
