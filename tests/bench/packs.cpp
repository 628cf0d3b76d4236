/*
 * Reads the same driver folders in two independent ways, so that a benchmark can hold one against
 * the other. loadedpacks_t uses the program's own collection and indexer, and setupapi_walk opens
 * each INF with SetupAPI and follows its manufacturer lines to the model lines. Both count an ID
 * once for each time it is listed.
 */
#include "bench/packs.h"

#include "driverpacks/indexer.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"

#include <doctest/doctest.h>
#include <windows.h>

#include <setupapi.h>

#include <algorithm>

// The fields of a manufacturer line and of a model line. Field 0 is the key.
constexpr DWORD FIELD_MODELS = 1;
constexpr DWORD FIELD_FIRST_ID = 2;

loadedpacks_t::loadedpacks_t(const std::wstring &folder)
{
    verbose = LOG_VERBOSE_LOG_ERR;
    mkdir_r(INDEX_FOLDER);
    collection_init(this, folder, INDEX_FOLDER, INDEX_FOLDER, FLAG_LZMA);
    driverpack_genindex(this);
    // Figures taken from a pack that was read in part would look better than they are.
    REQUIRE(std::ranges::none_of(collection_packs(this), &driverpack_t::incomplete));
}

loadedpacks_t::~loadedpacks_t()
{
    collection_free(this);
}

int packs_countids(const collection_t *collection)
{
    int count = 0;
    for (const driverpack_t *pack : collection_packs(collection))
        count += pack->HWID_list_heap.items;
    return count;
}

/// Good until the next call.
static std::wstring_view line_getfield(INFCONTEXT *line, DWORD field)
{
    static wchar_t text[MAX_INF_STRING_LENGTH];
    // A field that cannot be fetched counts as empty.
    return SetupGetStringFieldW(line, field, text, std::size(text), nullptr) ? text : L"";
}

template <typename reader_t>
static void section_eachline(HINF inf, const std::wstring &section, reader_t read)
{
    INFCONTEXT line;
    // A null key takes every line of the section. A section that does not exist has no first line,
    // so `read` is not called.
    for (BOOL more = SetupFindFirstLineW(inf, section.c_str(), nullptr, &line); more;
         more = SetupFindNextLine(&line, &line))
        read(&line);
}

template <typename reader_t>
static void inf_eachid(HINF inf, reader_t read)
{
    const auto read_model = [&](INFCONTEXT *line) {
        // The count leaves out the key, so `last` is itself a valid field. For "Name = Install,
        // ID1, ID2" it is 3, and fields 2 and 3 go to `read`. Fields 0 and 1 are fetched all the
        // same, as part of the work.
        for (DWORD field = 0, last = SetupGetFieldCount(line); field <= last; field++) {
            const std::wstring_view text = line_getfield(line, field);
            if (field >= FIELD_FIRST_ID && !text.empty())
                read(text);
        }
    };
    section_eachline(inf, L"Manufacturer", [&](INFCONTEXT *line) {
        // Copied, since reading the model lines overwrites the buffer that line_getfield returns.
        const std::wstring models(line_getfield(line, FIELD_MODELS));
        section_eachline(inf, models, read_model);
        // "Maker = Acme, NTx86, NTamd64" leads to the sections Acme, Acme.NTx86 and Acme.NTamd64.
        // An ID that stands in two of them is read twice.
        for (DWORD field = FIELD_MODELS + 1; field <= SetupGetFieldCount(line); field++)
            section_eachline(inf, models + L'.' + std::wstring(line_getfield(line, field)), read_model);
    });
}

setupapiwalk_t setupapi_walk(const std::wstring &folder, const idvisitor_t &visit)
{
    setupapiwalk_t walk;
    folder_walk(folder, [&](const std::wstring &parent, const std::wstring &name) {
        if (!text_endswith_nocase(name, L".inf"))
            return;
        const std::wstring path = path_join(parent, name);
        // Cuts off the folder and one separator: with the folder C:\d, C:\d\net\a.inf becomes
        // net\a.inf.
        const std::wstring below = path.substr(folder.size() + 1);
        const HINF inf = SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
        if (inf == INVALID_HANDLE_VALUE) {
            walk.refused.push_back(below);
            return;
        }
        // Closes the INF also when the visitor throws.
        const scopeguard_t close([&] { SetupCloseInfFile(inf); });
        walk.infs++;
        inf_eachid(inf, [&](std::wstring_view id) {
            walk.ids++;
            if (visit)
                visit(below, id);
        });
    });
    return walk;
}
