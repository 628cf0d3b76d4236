// A catalog file, beside an INF that names it.

#include "driverpacks/catalog.h"
#include "driverpacks/infparser.h"
#include "fuzz/checks.h"
#include "fuzz/packwalk.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string inf = "[Version]\nCatalogFile=a.cat\n[Manufacturer]\nm=s\n[s]\nd=i,ID\n";
    lonepack_t pack;
    driverpack_parsecat(&pack, "maker\\", "a.cat", {data, size});
    driverpack_parseinf(&pack, "maker\\", "a.inf", inf);
    fuzz_finishpack(&pack);
    return 0;
}
