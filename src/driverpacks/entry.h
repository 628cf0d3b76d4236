// Everything that the index knows about one hardware-ID entry: its model line, its INF and its pack.
// Texts stay valid as long as the pack does; the 8-bit ones are in the ANSI code page.
#pragma once

#include "driverpacks/driverpack.h"

#include <string>

struct entryref_t {
    driverpack_t *drp;
    int32_t hwid; ///< Index in the pack's `HWID_list`.
};

[[nodiscard]] const data_desc_t *hwidmatch_getmodelline(const entryref_t *entry);
[[nodiscard]] const data_manufacturer_t *hwidmatch_getmanufacturerline(const entryref_t *entry);
[[nodiscard]] const data_inffile_t *hwidmatch_getinf(const entryref_t *entry);

[[nodiscard]] const wchar_t *hwidmatch_getpackpath(const entryref_t *entry);
[[nodiscard]] const wchar_t *hwidmatch_getpackname(const entryref_t *entry);

/// Ends in a backslash. At the root of an archive it is empty, at that of the loose files a lone backslash.
[[nodiscard]] const char *hwidmatch_getinfdir(const entryref_t *entry);
[[nodiscard]] const char *hwidmatch_getinfname(const entryref_t *entry);

/// The INF's folder and name together.
[[nodiscard]] std::string hwidmatch_getinfpath(const entryref_t *entry);

/// The OS attributes of the catalog in one of the `catalog_fields`; empty when the pack has none.
[[nodiscard]] const char *hwidmatch_getcatosattr(const entryref_t *entry, int slot);
[[nodiscard]] const version_t *hwidmatch_getversion(const entryref_t *entry);
[[nodiscard]] uint32_t hwidmatch_getinfchecksum(const entryref_t *entry);

[[nodiscard]] const char *hwidmatch_getmanufacturer(const entryref_t *entry);
[[nodiscard]] std::string hwidmatch_getmodelsection(const entryref_t *entry);

[[nodiscard]] const char *hwidmatch_getdesc(const entryref_t *entry);
[[nodiscard]] const char *hwidmatch_getinstallsection(const entryref_t *entry);
[[nodiscard]] const char *hwidmatch_getfoundsection(const entryref_t *entry);
[[nodiscard]] int hwidmatch_getfeaturescore(const entryref_t *entry);

[[nodiscard]] int hwidmatch_getidpos(const entryref_t *entry);
[[nodiscard]] const char *hwidmatch_gethwid(const entryref_t *entry);
