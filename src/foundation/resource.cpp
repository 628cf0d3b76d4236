#include "foundation/resource.h"

#include "foundation/log.h"

#include <windows.h>

bytes_t get_resource(int id)
{
    // Themes name resources by number, and one beyond 16 bits would be cut to another's.
    const bool is_id = id > 0 && id <= UINT16_MAX;
    HRSRC info =
        is_id ? FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RESTYPE_DATA)) : nullptr;
    const void *data = info ? LockResource(LoadResource(nullptr, info)) : nullptr;
    if (!data) {
        log_err("ERROR in get_resource(): failed FindResource(%d)\n", id);
        return {};
    }
    return {static_cast<const uint8_t *>(data), SizeofResource(nullptr, info)};
}
