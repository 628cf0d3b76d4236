// The records of a driverpack's index. They go into index files exactly as they lie in memory.
// Strings are offsets into the pack's `text`, 0 meaning absent; other records are named by their index.
#pragma once

#include "foundation/version.h"

#include <cstdint>
#include <string_view>

/// The [Version] keys that are kept.
enum versionfield_t : int {
    FIELD_CLASSGUID,
    FIELD_CLASS,
    FIELD_PROVIDER,
    FIELD_CATALOGFILE,
    FIELD_CATALOGFILE_NT,
    FIELD_CATALOGFILE_NTX86,
    FIELD_CATALOGFILE_NTIA64,
    FIELD_CATALOGFILE_NTAMD64,
    FIELD_DRIVERVER, ///< Never set: the line goes into `version`.
    FIELD_DRIVERPACKAGEDISPLAYNAME,
    FIELD_DRIVERPACKAGETYPE,
    FIELD_COUNT
};

constexpr std::string_view version_fields[FIELD_COUNT] = {
    "classguid",          "class",
    "provider",           "catalogfile",
    "catalogfile.nt",     "catalogfile.ntx86",
    "catalogfile.ntia64", "catalogfile.ntamd64",
    "driverver",          "driverpackagedisplayname",
    "driverpackagetype",
};

constexpr versionfield_t catalog_fields[] = {
    FIELD_CATALOGFILE,        FIELD_CATALOGFILE_NT,      FIELD_CATALOGFILE_NTX86,
    FIELD_CATALOGFILE_NTIA64, FIELD_CATALOGFILE_NTAMD64,
};

/// The worst featurescore, which is that of an install section without one.
constexpr uint8_t FEATURESCORE_NONE = 0xFF;

/// One INF file.
struct data_inffile_t {
    int32_t infpath; ///< Its folder in the pack, ending in a backslash; empty at the root of an archive.
    int32_t inffilename;
    int32_t fields[FIELD_COUNT];
    int32_t cats[FIELD_COUNT]; ///< The OS attributes of the catalog that the same slot of `fields` names.
    version_t version;
    int32_t infsize;
    uint32_t checksum; ///< Of the text without comments. INFs with the same one count as copies.
};
static_assert(sizeof(data_inffile_t) == 132);

/// One line of a [Manufacturer] section.
struct data_manufacturer_t {
    int32_t inffile_index;
    int32_t name;
    int32_t parts; ///< `parts_n` unaligned text offsets: the models base name, then its decorations.
    int32_t parts_n;
};
static_assert(sizeof(data_manufacturer_t) == 16);

/// One line of a models section.
struct data_desc_t {
    int32_t manufacturer_index;
    int32_t part_index;
    int32_t desc;
    int32_t installsection; ///< As the line names it.
    int32_t foundsection;   ///< As the INF has it: a name, "$" and a list of decorated ones, or "{missing}".
    uint8_t featurescore;
    uint8_t padding[3];
};
static_assert(sizeof(data_desc_t) == 24);

/// One hardware or compatible ID of a model line.
struct data_HWID_t {
    int32_t desc_index;
    uint16_t pos; ///< Among the IDs of its line.
    uint16_t padding;
    int32_t HWID; ///< In upper case.
};
static_assert(sizeof(data_HWID_t) == 12);
