#include "driverpacks/report.h"

#include "driverpacks/decor.h"
#include "driverpacks/entry.h"
#include "driverpacks/indexfile.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/text.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <set>
#include <unordered_map>
#include <vector>

constexpr int DECOR_UNSEEN = -1;

/// One report being written. Each table is ordered by the one before it, so one pass over all of them does.
struct report_t {
    FILE *file;
    driverpack_t *pack;
    std::unordered_map<uint32_t, std::vector<int32_t>> infs_by_checksum;
    int32_t next_manufacturer;
    int32_t next_id;

    // The IDs of the current INF.
    int plain_count;
    std::array<int, DECOR_COUNT> decor_counts;
};

static void report_write(const report_t *report, const char *format, ...)
{
    char line[LOG_LINE_MAX];
    va_list args;
    va_start(args, format);
    const size_t length = text_vformat(line, format, args);
    va_end(args);
    std::fwrite(line, 1, length, report->file);
}

static const char *report_text(const report_t *report, int32_t offset)
{
    return driverpack_gettext(report->pack, offset);
}

static void report_infhead(const report_t *report, int32_t index)
{
    const data_inffile_t *inf = &report->pack->inffile[index];
    report_write(report, "  %s%s (%d bytes)\n", report_text(report, inf->infpath),
                 report_text(report, inf->inffilename), inf->infsize);
    for (const int32_t other : report->infs_by_checksum.find(inf->checksum)->second) {
        const data_inffile_t *copy = &report->pack->inffile[other];
        if (other != index)
            report_write(report, "**%s%s\n", report_text(report, copy->infpath),
                         report_text(report, copy->inffilename));
    }

    const version_t *version = &inf->version;
    report_write(report, "    date\t\t\t%d/%d/%d\n", version->day, version->month, version->year);
    report_write(report, "    version\t\t\t%d.%d.%d.%d\n", version->ver1, version->ver2, version->ver3,
                 version->ver4);
    for (int slot = 0; slot < FIELD_COUNT; slot++) {
        if (!inf->fields[slot])
            continue;
        report_write(report, "    %-28s%s\n", version_fields[slot].data(),
                     report_text(report, inf->fields[slot]));
        if (inf->cats[slot])
            report_write(report, "      %s\n", report_text(report, inf->cats[slot]));
    }
}

/// Writes the IDs of one models section and returns how many it has.
static int report_ids(report_t *report, int32_t manufacturer_index, int32_t part)
{
    int count = 0;
    for (; report->next_id < report->pack->HWID_list_heap.items; report->next_id++, count++) {
        const entryref_t entry = {report->pack, report->next_id};
        const data_desc_t *line = hwidmatch_getmodelline(&entry);
        if (line->manufacturer_index != manufacturer_index || line->part_index != part)
            break;
        const int pos = hwidmatch_getidpos(&entry);
        report_write(report, "       %s %-50s%-20s\t%s\n", pos ? text_format("%-2d", pos).c_str() : "  ",
                     hwidmatch_gethwid(&entry), hwidmatch_getinstallsection(&entry),
                     hwidmatch_getdesc(&entry));
        report_write(report, "          feature:%-42hX%-20s\n\n", hwidmatch_getfeaturescore(&entry),
                     hwidmatch_getfoundsection(&entry));
    }
    return count;
}

static void report_manufacturer(report_t *report, int32_t index)
{
    const data_manufacturer_t *line = &report->pack->manufacturer[index];
    if (line->name)
        report_write(report, "      {%s}\n", report_text(report, line->name));
    for (int32_t part = 0; part < line->parts_n; part++) {
        const std::string section = driverpack_getmodelsection(report->pack, line, part);
        const int decor = decor_lookup(section);
        if (decor == DECOR_NONE && part > 0)
            report_write(report, "!!![%s]\n", section.c_str());
        report_write(report, "        [%s]\n", section.c_str());

        const int count = report_ids(report, index, part);
        if (decor != DECOR_NONE)
            report->decor_counts[decor] = std::max(report->decor_counts[decor], 0) + count;
        else if (part == 0)
            report->plain_count += count;
    }
}

static void report_inf(report_t *report, int32_t index)
{
    report_infhead(report, index);

    report->plain_count = 0;
    report->decor_counts.fill(DECOR_UNSEEN);
    const driverpack_t *pack = report->pack;
    while (report->next_manufacturer < pack->manufacturer_heap.items &&
           pack->manufacturer[report->next_manufacturer].inffile_index == index)
        report_manufacturer(report, report->next_manufacturer++);

    report_write(report, "  Decors:\n");
    report_write(report, "    %-15s%d\n", "plain", report->plain_count);
    for (int decor = 0; decor < DECOR_COUNT; decor++) {
        if (report->decor_counts[decor] != DECOR_UNSEEN)
            report_write(report, "    %-15s%d\n", decor_table[decor].name.data(),
                         report->decor_counts[decor]);
    }
    report_write(report, "\n");
}

static void report_pack(FILE *file, driverpack_t *pack)
{
    report_t report = {file, pack, {}, 0, 0, 0, {}};
    const int32_t infs = pack->inffile_heap.items;
    for (int32_t i = 0; i < infs; i++)
        report.infs_by_checksum[pack->inffile[i].checksum].push_back(i);

    report_write(&report, "%ws (%d inf files)\n", driverpack_getpath(pack).c_str(), infs);
    for (int32_t i = 0; i < infs; i++)
        report_inf(&report, i);
    report_write(&report, "  HWIDS:%d/%d\n", std::max(report.next_id, 1), pack->HWID_list_heap.items);
}

/// Writes the pack's report to the file, in place of what it held or, with `append`, after it.
static void driverpack_print(driverpack_t *pack, const std::wstring &path, bool append)
{
    const file_t file = file_open(path, append ? L"at" : L"wt");
    if (file)
        report_pack(file.get(), pack);
    if (!file || std::fflush(file.get()) != 0 || std::ferror(file.get()))
        log_err("ERROR in driverpack_print(): failed to write '%ws' (%ws)\n", path.c_str(), errno_str());
}

void collection_print(const collection_t *collection)
{
    timer_start(&time_indexprint);
    std::set<std::wstring> written;
    for (driverpack_t *pack : collection_packs(collection)) {
        const std::wstring path = driverpack_getindexname(pack, pack->collection->output_dir, L"txt");
        driverpack_print(pack, path, !written.insert(text_upper(path)).second);
    }
    timer_stop(&time_indexprint);
}

void collection_printstats(const collection_t *collection)
{
    if (!(verbose & LOG_VERBOSE_DRP))
        return;
    int32_t sum = 0;
    log("Driverpacks\n");
    for (const driverpack_t *pack : collection_packs(collection)) {
        log("  %6d  %ws\n", pack->HWID_list_heap.items, driverpack_getpath(pack).c_str());
        sum += pack->HWID_list_heap.items;
    }
    log("  Sum: %d\n\n", sum);
}
