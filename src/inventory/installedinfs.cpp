#include "inventory/installedinfs.h"

#include "driverpacks/entry.h"
#include "driverpacks/indexer.h"
#include "foundation/bytestring.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "inventory/device.h"

void installedinfs_init(installedinfs_t *infs)
{
    driverpack_init(&infs->pack, L"", L"windir.7z", nullptr);
    infs->inf_cache.clear();
}

void installedinfs_free(installedinfs_t *infs)
{
    driverpack_free(&infs->pack);
    infs->inf_cache.clear();
}

/// Searches the entries from `first` on, which the driver's own INF added: another device's INF may list the
/// same ID and section. The last match gives the catalog bits and the featurescore.
static inf_cacheentry_t installedinfs_search(installedinfs_t *infs, int32_t first, const driver_t *driver,
                                             const state_t *state)
{
    const std::string id = text_narrow(state_gettext(state, driver->MatchingDeviceId));
    const std::string section = text_narrow(state_gettext(state, driver->InfSection)) +
                                text_narrow(state_gettext(state, driver->InfSectionExt));
    inf_cacheentry_t found;
    for (entryref_t entry = {&infs->pack, first}; entry.hwid < infs->pack.HWID_list_heap.items;
         entry.hwid++) {
        if (!strequal_nocase(hwidmatch_gethwid(&entry), id) ||
            !strcontains_nocase(section, hwidmatch_getinstallsection(&entry)))
            continue;
        found.catalogbits = score_catalogbits(&entry);
        found.featurescore = hwidmatch_getfeaturescore(&entry);
        if (found.infpos < 0 || hwidmatch_getidpos(&entry) < found.infpos)
            found.infpos = hwidmatch_getidpos(&entry);
    }
    if (found.infpos < 0)
        log_err("ERROR: not found '%s'\n", section.c_str());
    return found;
}

static inf_cacheentry_t installedinfs_lookup(installedinfs_t *infs, const driver_t *driver,
                                             const state_t *state)
{
    if (!driver->InfPath)
        return {};
    if (flags & FLAG_FAILSAFE)
        return {.infpos = 0};

    const std::wstring folder = state_gettext(state, state->windir);
    const std::wstring name = state_gettext(state, driver->InfPath);
    const std::wstring path = folder + name;
    const std::wstring key = path + state_gettext(state, driver->MatchingDeviceId);
    if (const auto cached = infs->inf_cache.find(key); cached != infs->inf_cache.end())
        return cached->second;

    buffer_t content;
    if (!file_read(path, &content)) {
        log_err("ERROR: Not found '%ws'\n", path.c_str());
        return {};
    }
    const int32_t first = infs->pack.HWID_list_heap.items;
    if (content.size > 0)
        driverpack_indexinf(&infs->pack, text_narrow(folder), text_narrow(name), buffer_chars(&content));
    return infs->inf_cache[key] = installedinfs_search(infs, first, driver, state);
}

void installedinfs_rank(installedinfs_t *infs, const device_t *device, state_t *state)
{
    driver_t *driver = state_getdriver(state, device);
    const inf_cacheentry_t inf = installedinfs_lookup(infs, driver, state);
    const idposition_t matching = device_findmatchingid(device, state);
    driver->catalogbits = inf.catalogbits;
    driver->featurescore = inf.featurescore;
    driver->identifierscore = score_rank(matching.pos, matching.hardware, inf.infpos);
}
