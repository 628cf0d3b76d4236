#include "driverpacks/infparser.h"

#include "driverpacks/decor.h"
#include "foundation/bytestring.h"
#include "foundation/log.h"
#include "foundation/parse.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

constexpr char SECTION_MISSING[] = "{missing}";

// Values of `infsection_t::featurescore` that are no score.
constexpr int FEATURESCORE_UNREAD = -2;
constexpr int FEATURESCORE_ABSENT = -1;

/// A value of the pack's `sections`.
struct infsection_t {
    section_t body;
    int featurescore; ///< Kept, because thousands of model lines may share one install section.
};

/// One INF being parsed. The walks over its sections nest, so each level has its own tokenizer.
struct inf_t {
    driverpack_t *pack;
    std::string path; ///< For the remarks.
    char *text;
    int32_t index; ///< In the pack's `inffile`.
    parse_t outer;
    parse_t models;
    parse_t install;
};

/// The models section being read.
struct models_t {
    int32_t manufacturer_index;
    int32_t part_index;
    std::string name;
    std::string decoration; ///< With its leading period; empty for the base section.
};

/// A text that could not be stored reads as absent; the heap remembers that the index is incomplete.
static int32_t text_orabsent(int32_t offset)
{
    return offset == HEAP_REFUSED ? 0 : offset;
}

static int32_t inf_store(inf_t *inf, std::string_view text)
{
    return text_orabsent(heap_memcpyz(&inf->pack->text_heap, text));
}

static int32_t inf_storeonce(inf_t *inf, std::string_view text)
{
    return text_orabsent(heap_memcpyz_dup(&inf->pack->text_heap, text));
}

static data_inffile_t *inf_record(const inf_t *inf)
{
    return &inf->pack->inffile[inf->index];
}

static uint32_t checksum_of(std::string_view bytes)
{
    uint32_t sum = 0;
    for (const char byte : bytes)
        sum += static_cast<uint32_t>(static_cast<int8_t>(byte));
    return sum;
}

/// Adds a value from malloc, which may have failed, to one of the pack's scratch hashes.
static void inf_addowned(inf_t *inf, hash_t *hash, std::string_view key, void *value, hashmode_t mode)
{
    if (value)
        hash_add(hash, key, reinterpret_cast<intptr_t>(value), mode);
    inf->pack->incomplete |= !value || hash_refused(hash);
}

static void inf_addsection(inf_t *inf, std::string_view name, size_t begin, size_t end)
{
    auto *section = static_cast<infsection_t *>(std::malloc(sizeof(infsection_t)));
    if (section)
        *section = {{static_cast<int32_t>(begin), static_cast<int32_t>(end)}, FEATURESCORE_UNREAD};
    inf_addowned(inf, &inf->pack->sections, name, section, HASH_MODE_ADD);
}

static size_t line_end(std::string_view text, size_t at)
{
    while (at < text.size() && text[at] != '\r' && text[at] != '\n')
        at++;
    return at;
}

/// The one pass over the whole text: files every section, and returns the checksum.
static uint32_t inf_findsections(inf_t *inf, std::string_view text)
{
    uint32_t checksum = 0;
    std::string_view name;
    size_t body = 0; // Of the section being passed; none can begin at 0.
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
            at++;
        } else if (c == '[') {
            if (body)
                inf_addsection(inf, name, body, at);
            name = text.substr(at + 1, text.find(']', at) - at - 1);
            checksum += checksum_of(name);
            at = body = std::min(at + name.size() + 2, text.size());
        } else {
            const size_t end = line_end(text, at);
            if (c != ';')
                checksum += checksum_of(text.substr(at, end - at));
            at = end;
        }
    }
    if (body)
        inf_addsection(inf, name, body, text.size());
    return checksum;
}

static infsection_t *inf_findsection(inf_t *inf, std::string_view name)
{
    return reinterpret_cast<infsection_t *>(hash_find(&inf->pack->sections, name));
}

/// Calls `read` for every section of that name in file order, and returns how many there are.
template <typename reader_t>
static int inf_eachsection(inf_t *inf, std::string_view name, reader_t read)
{
    hash_t *sections = &inf->pack->sections;
    int count = 0;
    for (infsection_t *section = inf_findsection(inf, name); section; count++) {
        const hashcursor_t cursor = sections->findnext;
        read(section);
        sections->findnext = cursor;
        section = reinterpret_cast<infsection_t *>(hash_findnext(sections));
    }
    return count;
}

/// Calls `read` with the tokenizer on the key of every line in the sections of that name.
/// False when there is no such section.
template <typename reader_t>
static bool inf_eachline(inf_t *inf, parse_t *parser, const char *name, reader_t read)
{
    const int count = inf_eachsection(inf, name, [&](const infsection_t *section) {
        parse_setsection(parser, inf->text, section->body);
        while (parse_readkey(parser))
            read();
    });
    if (count > 1)
        log_nul("NOTE:  multiple [%s] in %s\n", name, inf->path.c_str());
    return count > 0;
}

/// Reads the lines of a section that every INF should have.
static void inf_readsection(inf_t *inf, const char *name, void (*read_line)(inf_t *))
{
    if (!inf_eachline(inf, &inf->outer, name, [&] { read_line(inf); }))
        log_nul("ERROR: missing [%s] in %s\n", name, inf->path.c_str());
}

static void inf_readstring(inf_t *inf)
{
    const std::string key(parse_getstr(&inf->outer));
    parse_readvalue(&inf->outer);
    inf_addowned(inf, &inf->pack->strings, key, strdup_n(parse_getstr(&inf->outer)), HASH_MODE_KEEP);
}

static void inf_readdriverver(inf_t *inf)
{
    version_t *version = &inf_record(inf)->version;
    if (const datecheck_t check = parse_getdate(parse_getstr(&inf->outer), version); check != DATE_VALID) {
        log_nul("ERROR: invalid date(%d.%d.%d)[%d] in %s\n", version->day, version->month, version->year,
                check, inf->path.c_str());
    }
    if (parse_readvalue(&inf->outer))
        parse_getver(parse_getstr(&inf->outer), version);
}

static void inf_readversionline(inf_t *inf)
{
    parse_t *parser = &inf->outer;
    strtolower(parse_gettoken(parser));
    const ptrdiff_t slot = std::ranges::find(version_fields, parse_getstr(parser)) - version_fields;
    if (slot < FIELD_COUNT) {
        parse_readvalue(parser);
        if (slot == FIELD_DRIVERVER)
            inf_readdriverver(inf);
        else
            inf_record(inf)->fields[slot] = inf_store(inf, parse_getstr(parser));
    }
    while (parse_readvalue(parser)) {
    }
}

static void inf_readversion(inf_t *inf)
{
    version_t *version = &inf_record(inf)->version;
    version->year = version->ver1 = -1;
    inf_readsection(inf, "version", inf_readversionline);
    if (version->year == -1)
        log_nul("ERROR: missing date in %s\n", inf->path.c_str());
    if (version->ver1 == -1)
        log_nul("ERROR: missing build number in %s\n", inf->path.c_str());
}

/// Gives the model line the section's last featurescore, if it has one.
static void inf_readfeaturescore(inf_t *inf, infsection_t *section, data_desc_t *line)
{
    if (section->featurescore == FEATURESCORE_UNREAD) {
        section->featurescore = FEATURESCORE_ABSENT;
        parse_t *parser = &inf->install;
        parse_setsection(parser, inf->text, section->body);
        while (parse_readkey(parser)) {
            strtolower(parse_gettoken(parser));
            if (parse_getstr(parser) == "featurescore") {
                parse_readvalue(parser);
                section->featurescore = static_cast<uint8_t>(parse_gethex(parse_getstr(parser)));
            }
        }
    }
    if (section->featurescore != FEATURESCORE_ABSENT)
        line->featurescore = static_cast<uint8_t>(section->featurescore);
}

/// Extends `name` to the section that stands for it: with ".nt", plain, or with as much of the models
/// section's decoration as some section has. False, with `name` as it was, when there is none.
static bool inf_findinstallsection(inf_t *inf, const models_t *models, std::string *name)
{
    const size_t plain = name->size();
    if (inf_findsection(inf, name->append(".nt")))
        return true;
    if (inf_findsection(inf, name->erase(plain)))
        return true;
    for (name->append(models->decoration); name->size() > plain; name->pop_back()) {
        if (inf_findsection(inf, *name))
            return true;
    }
    return false;
}

/// The last resort: "$" and every decorated section of that name. The first of them gives the featurescore.
static std::string inf_listdecorated(inf_t *inf, std::string name, data_desc_t *line)
{
    std::string list;
    const size_t plain = name.size();
    for (const decor_t &decor : decor_table) {
        infsection_t *section = inf_findsection(inf, name.erase(plain).append(1, '.').append(decor.name));
        if (!section)
            continue;
        if (list.empty())
            inf_readfeaturescore(inf, section, line);
        list.append(name).append(1, ',');
    }
    return list.empty() ? SECTION_MISSING : '$' + list;
}

static void inf_resolveinstallsection(inf_t *inf, const models_t *models, std::string name, data_desc_t *line)
{
    strtolower(name);
    if (!inf_findinstallsection(inf, models, &name))
        name = inf_listdecorated(inf, name, line);
    else if (name == models->name)
        log_nul("ERROR: [%s] refers to itself in %s\n", name.c_str(), inf->path.c_str());
    else
        inf_eachsection(inf, name, [&](infsection_t *section) { inf_readfeaturescore(inf, section, line); });
    line->foundsection = inf_storeonce(inf, name);
}

static void inf_readids(inf_t *inf, int32_t desc_index)
{
    parse_t *parser = &inf->models;
    uint16_t pos = 0;
    while (parse_readvalue(parser)) {
        if (parse_getstr(parser).empty())
            continue;
        strtoupper(parse_gettoken(parser));
        if (auto *id = heap_allocitem_ptr<data_HWID_t>(&inf->pack->HWID_list_heap))
            *id = {desc_index, pos++, 0, inf_storeonce(inf, parse_getstr(parser))};
    }
}

static void inf_readmodelline(inf_t *inf, const models_t *models)
{
    parse_t *parser = &inf->models;
    const int32_t index = heap_allocitem_i(&inf->pack->desc_list_heap);
    if (index == HEAP_REFUSED)
        return;
    data_desc_t *line = &inf->pack->desc_list[index];
    line->manufacturer_index = models->manufacturer_index;
    line->part_index = models->part_index;
    line->featurescore = FEATURESCORE_NONE;
    line->desc = inf_storeonce(inf, parse_getstr(parser));

    parse_readvalue(parser);
    line->installsection = inf_storeonce(inf, parse_getstr(parser));
    inf_resolveinstallsection(inf, models, std::string(parse_getstr(parser)), line);
    inf_readids(inf, index);
}

/// Reads the models section for each value of a manufacturer line, and returns the values' text offsets.
static std::vector<int32_t> inf_readparts(inf_t *inf, int32_t manufacturer_index)
{
    std::vector<int32_t> parts;
    std::string base;
    while (parse_readvalue(&inf->outer)) {
        strtolower(parse_gettoken(&inf->outer));
        // The index reads a part up to its first NUL, and must name the section that is read here.
        const std::string_view part = parse_getstr(&inf->outer);
        const std::string name(part.substr(0, part.find('\0')));
        if (parts.empty())
            base = name;
        const std::string decoration = parts.empty() ? "" : '.' + name;
        const models_t models = {manufacturer_index, static_cast<int32_t>(parts.size()), base + decoration,
                                 decoration};
        parts.push_back(inf_store(inf, part));

        const bool found =
            inf_eachline(inf, &inf->models, models.name.c_str(), [&] { inf_readmodelline(inf, &models); });
        if (!found && models.part_index > 0)
            log_nul("ERROR: missing [%s] in %s\n", models.name.c_str(), inf->path.c_str());
    }
    return parts;
}

static void inf_readmanufacturer(inf_t *inf)
{
    driverpack_t *pack = inf->pack;
    const int32_t index = heap_allocitem_i(&pack->manufacturer_heap);
    if (index == HEAP_REFUSED)
        return;
    data_manufacturer_t *line = &pack->manufacturer[index];
    line->inffile_index = inf->index;
    line->name = inf_store(inf, parse_getstr(&inf->outer));

    const int32_t models_before = pack->desc_list_heap.used;
    const int32_t ids_before = pack->HWID_list_heap.used;
    const std::vector<int32_t> parts = inf_readparts(inf, index);
    line->parts =
        inf_store(inf, {reinterpret_cast<const char *>(parts.data()), parts.size() * sizeof(int32_t)});
    if (line->parts) {
        line->parts_n = static_cast<int32_t>(parts.size());
    } else {
        // Model lines must not name parts that could not be stored.
        heap_reset(&pack->desc_list_heap, models_before);
        heap_reset(&pack->HWID_list_heap, ids_before);
    }
}

void driverpack_parseinf(driverpack_t *pack, std::string_view folder, std::string_view name,
                         std::span<char> text)
{
    inf_t inf = {
        pack, std::string(folder).append(name), text.data(), heap_allocitem_i(&pack->inffile_heap), {}, {},
        {}};
    if (inf.index == HEAP_REFUSED)
        return;
    driverpack_initscratch(pack);
    for (parse_t *parser : {&inf.outer, &inf.models, &inf.install})
        parse_init(parser, &pack->strings);

    data_inffile_t *record = inf_record(&inf);
    record->infpath = inf_store(&inf, folder);
    record->inffilename = inf_store(&inf, name);
    record->infsize = static_cast<int32_t>(text.size());
    record->checksum = inf_findsections(&inf, {text.data(), text.size()});
    inf_readsection(&inf, "strings", inf_readstring);
    inf_readversion(&inf);
    inf_readsection(&inf, "manufacturer", inf_readmanufacturer);

    for (parse_t *parser : {&inf.outer, &inf.models, &inf.install}) {
        pack->incomplete |= parser->subst_heap.refused;
        parse_free(parser);
    }
    hash_clear(&pack->strings);
    hash_clear(&pack->sections);
}
