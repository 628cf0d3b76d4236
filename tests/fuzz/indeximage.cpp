// The image in an index file, read where it was made and after its archive has moved.

#include "driverpacks/indeximage.h"
#include "fuzz/checks.h"
#include "fuzz/packwalk.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const std::wstring_view folder : {L"d", L"moved"}) {
        lonepack_t pack(folder);
        if (driverpack_loadimage(&pack, {data, size}))
            fuzz_walkpack(&pack);
        else
            fuzz_require(pack.inffile_heap.items == 0, "a refused image leaves the pack as it was");

        // The accessors take stored text for wchar_t, which is wider on the host.
        const std::u16string_view stored = reinterpret_cast<const char16_t *>(pack.text + pack.drppath);
        fuzz_require(std::wstring(stored.begin(), stored.end()) == folder, "a pack keeps its own folder");
    }
    return 0;
}
