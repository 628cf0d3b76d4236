// The text of an INF file.

#include "driverpacks/infparser.h"
#include "fuzz/checks.h"
#include "fuzz/packwalk.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // libFuzzer does not allow its input to be changed, so the parser works on a copy instead of
    // on data.
    buffer_t text;
    fuzz_require(buffer_copy(&text, {data, size}), "the input can be copied");
    lonepack_t pack;
    driverpack_parseinf(&pack, "maker\\7x64\\", "a.inf", buffer_chars(&text));
    fuzz_finishpack(&pack);
    return 0;
}
