# libwebp's decoder, in plain C without threads: theme bitmaps are small, and the program has to run on
# processors without SSE2.

set(WEBP_SOURCE_DIR ${DEPENDENCIES_DIR}/libwebp)

set(webpdecoder_sources
    dec/alpha_dec.c dec/buffer_dec.c dec/frame_dec.c dec/io_dec.c dec/quant_dec.c dec/tree_dec.c
    dec/vp8_dec.c dec/vp8l_dec.c dec/webp_dec.c
    dsp/alpha_processing.c dsp/cpu.c dsp/dec.c dsp/dec_clip_tables.c dsp/filters.c dsp/lossless.c
    dsp/rescaler.c dsp/upsampling.c dsp/yuv.c
    utils/bit_reader_utils.c utils/color_cache_utils.c utils/filters_utils.c utils/huffman_utils.c
    utils/quant_levels_dec_utils.c utils/random_utils.c utils/rescaler_utils.c utils/thread_utils.c
    utils/utils.c)
list(TRANSFORM webpdecoder_sources PREPEND ${WEBP_SOURCE_DIR}/src/)

add_library(webpdecoder STATIC ${webpdecoder_sources})
target_include_directories(webpdecoder PRIVATE ${WEBP_SOURCE_DIR})
target_include_directories(webpdecoder SYSTEM INTERFACE ${WEBP_SOURCE_DIR}/src)
