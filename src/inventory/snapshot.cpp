#include "inventory/snapshot.h"

#include "foundation/container.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "inventory/stateimage.h"
#include "inventory/sysinfo.h"

#include <cerrno>

void state_save(const state_t *state, const std::wstring &path)
{
    if (flags & FLAG_NOSNAPSHOT)
        return;
    log("Saving state in '%ws'...", path.c_str());
    if (!canwrite(path)) {
        log_err("ERROR in state_save(): Write-protected,'%ws'\n", path.c_str());
        return;
    }

    buffer_t image;
    errno = ENOMEM;
    if (state_saveimage(state, &image) && container_write(path, SNAPSHOT_VERSION, true, buffer_bytes(&image)))
        log("OK\n");
    else
        log_err("ERROR in state_save(): failed _wfopen(%ws)\n", errno_str());
}

/// Null when the snapshot was taken over, else why not.
static const wchar_t *state_read(state_t *state, const std::wstring &path)
{
    buffer_t image;
    const containerresult_t result = container_read(path, SNAPSHOT_VERSION, true, &image);
    if (result == CONTAINER_IOERROR)
        return errno_str();
    if (result == CONTAINER_OTHERVERSION)
        return L"invalid version";
    return result == CONTAINER_OK && state_loadimage(state, buffer_bytes(&image)) ? nullptr
                                                                                  : L"invalid snapshot";
}

bool state_load(state_t *state, const std::wstring &path)
{
    log_con("Loading state from '%ws'...", path.c_str());
    if (const wchar_t *failure = state_read(state, path)) {
        log_err("FAILED(%ws)\n", failure);
        return false;
    }
    state_applyemulation(state);
    state_detectlaptop(state);
    log("OK\n");
    return true;
}
