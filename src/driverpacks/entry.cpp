/*
 * Resolves a hardware-ID entry to the records above it by following stored indexes upwards: from
 * the ID to its model line, then the manufacturer line, then the INF. Each step builds on the one
 * below it, and the other getters read a field of the record they reach or turn its text offset
 * into a string. The links are followed as they stand, so `hwid` must lie within `HWID_list`; for
 * a pack from an index file, driverpack_loadimage has checked the links beforehand.
 */
#include "driverpacks/entry.h"

static const data_HWID_t *hwidmatch_getid(const entryref_t *entry)
{
    return &entry->drp->HWID_list[entry->hwid];
}

const data_desc_t *hwidmatch_getmodelline(const entryref_t *entry)
{
    return &entry->drp->desc_list[hwidmatch_getid(entry)->desc_index];
}

const data_manufacturer_t *hwidmatch_getmanufacturerline(const entryref_t *entry)
{
    return &entry->drp->manufacturer[hwidmatch_getmodelline(entry)->manufacturer_index];
}

const data_inffile_t *hwidmatch_getinf(const entryref_t *entry)
{
    return &entry->drp->inffile[hwidmatch_getmanufacturerline(entry)->inffile_index];
}

const wchar_t *hwidmatch_getpackpath(const entryref_t *entry)
{
    return driverpack_getfolder(entry->drp);
}

const wchar_t *hwidmatch_getpackname(const entryref_t *entry)
{
    return driverpack_getname(entry->drp);
}

const char *hwidmatch_getinfdir(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getinf(entry)->infpath);
}

const char *hwidmatch_getinfname(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getinf(entry)->inffilename);
}

// Plain joining is enough because the folder brings its own backslash: "net\" and "a.inf" give
// "net\a.inf".
std::string hwidmatch_getinfpath(const entryref_t *entry)
{
    return std::string(hwidmatch_getinfdir(entry)) + hwidmatch_getinfname(entry);
}

// `slot` goes straight into `cats`, so it must be a valid field number. A slot that holds offset 0
// comes back as an empty string.
const char *hwidmatch_getcatosattr(const entryref_t *entry, int slot)
{
    return driverpack_gettext(entry->drp, hwidmatch_getinf(entry)->cats[slot]);
}

const version_t *hwidmatch_getversion(const entryref_t *entry)
{
    return &hwidmatch_getinf(entry)->version;
}

uint32_t hwidmatch_getinfchecksum(const entryref_t *entry)
{
    return hwidmatch_getinf(entry)->checksum;
}

const char *hwidmatch_getmanufacturer(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getmanufacturerline(entry)->name);
}

// Both records are needed: the manufacturer line holds the parts, and the model line says which of
// them it was listed under.
std::string hwidmatch_getmodelsection(const entryref_t *entry)
{
    return driverpack_getmodelsection(entry->drp, hwidmatch_getmanufacturerline(entry),
                                      hwidmatch_getmodelline(entry)->part_index);
}

const char *hwidmatch_getdesc(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getmodelline(entry)->desc);
}

const char *hwidmatch_getinstallsection(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getmodelline(entry)->installsection);
}

const char *hwidmatch_getfoundsection(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getmodelline(entry)->foundsection);
}

int hwidmatch_getfeaturescore(const entryref_t *entry)
{
    return hwidmatch_getmodelline(entry)->featurescore;
}

int hwidmatch_getidpos(const entryref_t *entry)
{
    return hwidmatch_getid(entry)->pos;
}

const char *hwidmatch_gethwid(const entryref_t *entry)
{
    return driverpack_gettext(entry->drp, hwidmatch_getid(entry)->HWID);
}
