#include "install/ledger.h"

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/retry.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/ondisk.h"

#include <utility>

std::wstring ledger_key(std::wstring_view path)
{
    return text_upper(path);
}

ledger_t ledger_of(const std::wstring &root, const journal_t &journal)
{
    ledger_t ledger = {};
    ledger.root = root;
    ledger_setdisplaced(&ledger, journal.displaced);
    for (const std::wstring &relative : journal.made)
        ledger.leftover.emplace(ledger_key(relative), relative);
    ledger.written = ledger.leftover;
    for (const std::wstring &relative : journal.kept)
        ledger.written.emplace(ledger_key(relative), relative);
    return ledger;
}

std::wstring ledger_journalpath(const ledger_t *ledger)
{
    return ledger->root + JOURNAL_NAME;
}

bool ledger_isours(const ledger_t *ledger, const std::wstring &relative)
{
    return ledger->written.contains(ledger_key(relative));
}

bool ledger_holdsours(const ledger_t *ledger, const std::wstring &relative)
{
    const std::wstring below = ledger_key(relative) + L'\\';
    const auto written = ledger->written.lower_bound(below);
    const auto waiting = ledger->awaiting.lower_bound(below);
    return (written != ledger->written.end() && written->first.starts_with(below)) ||
           (waiting != ledger->awaiting.end() && waiting->starts_with(below));
}

void ledger_setdisplaced(ledger_t *ledger, std::vector<displaced_t> displaced)
{
    ledger->displaced = std::move(displaced);
    ledger->awaiting.clear();
    for (const displaced_t &entry : ledger->displaced)
        ledger->awaiting.insert({ledger_key(entry.original), ledger_key(entry.relative)});
}

// The steps.

static bool ledger_note(ledger_t *ledger, const std::wstring &record, bool before_move = false)
{
    const DWORD size = static_cast<DWORD>(record.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool noted = ledger->journal &&
                       WriteFile(ledger->journal, record.data(), size, &written, nullptr) && written == size;
    if (noted && (!before_move || FlushFileBuffers(ledger->journal)))
        return true;
    print_error(GetLastError(), noted ? L"FlushFileBuffers" : L"WriteFile");
    log_err("ERROR in ledger_note(): cannot write to '%ws'\n", ledger_journalpath(ledger).c_str());
    return false;
}

bool ledger_made(ledger_t *ledger, const std::wstring &relative)
{
    if (!ledger_note(ledger, journal_made(relative)))
        return false;
    ledger->written.emplace(ledger_key(relative), relative);
    return true;
}

bool ledger_moveaside(ledger_t *ledger, const std::wstring &relative, const std::wstring &original,
                      const std::wstring &aside)
{
    // What the run is to write in the place that the move frees is noted with it: after a power cut, that
    // place must not hold a file of the run's that no record names.
    if (!ledger_note(ledger, journal_aside(original, aside) + journal_made(relative), true))
        return false;
    const std::wstring root = path_verbatim(ledger->root);
    if (!retry_move(root + original, root + aside, 0, &ledger->held)) {
        print_error(GetLastError(), L"MoveFileExW");
        log_err("ERROR in ledger_moveaside(): cannot move '%ws' out of the way\n",
                (ledger->root + original).c_str());
        ledger_note(ledger, journal_gone(relative));
        return false;
    }
    ledger->displaced.push_back({relative, original, aside});
    ledger->awaiting.insert({ledger_key(original), ledger_key(relative)});
    ledger->written.emplace(ledger_key(relative), relative);
    return true;
}

bool ledger_disown(ledger_t *ledger, const std::wstring &relative, bool before_move)
{
    const std::wstring key = ledger_key(relative);
    std::wstring spelt = relative;
    for (const ownedpaths_t *owned : {&ledger->written, &ledger->leftover}) {
        if (const auto found = owned->find(key); found != owned->end())
            spelt = found->second;
    }
    for (ownedpaths_t *owned : {&ledger->written, &ledger->leftover})
        paths_erase(owned, key);
    return ledger_note(ledger, journal_gone(spelt), before_move);
}

bool ledger_moveback(ledger_t *ledger, const displaced_t &entry)
{
    const std::wstring root = path_verbatim(ledger->root);
    if (!retry_move(root + entry.aside, root + entry.original, 0, &ledger->held)) {
        print_error(GetLastError(), L"MoveFileExW");
        return false;
    }
    ledger_note(ledger, journal_back(entry.aside));
    return true;
}

void ledger_reclaim(ledger_t *ledger, const std::wstring &key)
{
    ledger->leftover.erase(key);
}

void ledger_gone(ledger_t *ledger, const std::wstring &relative)
{
    if (ledger->journal)
        ledger_note(ledger, journal_gone(relative));
}

// The journal itself.

/// Logs a step on the journal that failed, and returns the system's error.
static uint32_t journal_failed(const char *function, const wchar_t *call, const char *step,
                               const std::wstring &path)
{
    const DWORD error = GetLastError();
    print_error(error, call);
    log_err("ERROR in %s(): cannot %s '%ws'\n", function, step, path.c_str());
    return error ? error : ERROR_WRITE_FAULT;
}

/// Opens a journal's file for appending, creating it as `disposition` says. Nobody else writes, renames or
/// deletes it while it is open. Null when it cannot be opened.
static HANDLE journalfile_open(const std::wstring &path, DWORD disposition)
{
    // A name whose file is about to be deleted is refused until it is gone.
    const std::wstring verbatim = path_verbatim(path);
    return retry_createfile(verbatim, FILE_APPEND_DATA, FILE_SHARE_READ, disposition, FILE_ATTRIBUTE_NORMAL,
                            disposition == CREATE_NEW ? retry_heldat(L"", verbatim) : retry_isheld);
}

/// Writes the whole text of a journal into its new file at once, and has it on the disk.
static bool journalfile_fill(HANDLE file, const journal_t &content)
{
    const std::wstring text = journal_encode(journal_text(content));
    const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return WriteFile(file, text.data(), size, &written, nullptr) && written == size && FlushFileBuffers(file);
}

static bool journalfile_remove(const std::wstring &path, retryheld_t *held = nullptr)
{
    return retry_step(
               path, [&] { return DeleteFileW(path_verbatim(path).c_str()); }, retry_isheld, held) ||
           path_ismissing(path);
}

/// What the bytes of an earlier run's journal list; nothing, and the log says why, when they are no journal.
static uint32_t journal_read(const std::wstring &path, bytes_t bytes, journal_t *journal)
{
    std::optional<journal_t> read;
    if (const std::optional<std::wstring> text = journal_decode(bytes))
        read = journal_parse(*text, ledger_key);
    if (!read) {
        log_err("ERROR in ledger_recall(): cannot read '%ws' as a journal; what it lists is left as it is\n",
                path.c_str());
        return ERROR_FILE_CORRUPT;
    }
    *journal = std::move(*read);
    return ERROR_SUCCESS;
}

uint32_t ledger_recall(const std::wstring &root, std::optional<journal_t> *journal)
{
    journal->reset();
    const std::wstring path = root + JOURNAL_NAME;
    if (path_ismissing(path))
        return ERROR_SUCCESS;
    buffer_t content;
    if (!file_read(path, &content)) {
        log_err("ERROR in ledger_recall(): cannot read '%ws': %ws; what it lists is left as it is\n",
                path.c_str(), errno_str());
        return ERROR_READ_FAULT;
    }
    if (journal_isstillborn(buffer_bytes(&content))) {
        log_con("Removing '%ws', which a run left that was killed as it began\n", path.c_str());
        return journalfile_remove(path) ? ERROR_SUCCESS
                                        : journal_failed("ledger_recall", L"DeleteFileW", "remove", path);
    }
    journal_t read;
    if (const uint32_t error = journal_read(path, buffer_bytes(&content), &read))
        return error;
    *journal = std::move(read);
    return ERROR_SUCCESS;
}

uint32_t ledger_open(ledger_t *ledger)
{
    ledger->journal = journalfile_open(ledger_journalpath(ledger), OPEN_EXISTING);
    return ledger->journal
               ? ERROR_SUCCESS
               : journal_failed("ledger_open", L"CreateFileW", "open", ledger_journalpath(ledger));
}

uint32_t ledger_create(ledger_t *ledger, const journal_t &opening)
{
    const std::wstring path = ledger_journalpath(ledger);
    ledger->journal = journalfile_open(path, CREATE_NEW);
    if (!ledger->journal)
        return journal_failed("ledger_create", L"CreateFileW", "create", path);
    if (journalfile_fill(ledger->journal, opening))
        return ERROR_SUCCESS;
    const uint32_t error = journal_failed("ledger_create", L"WriteFile", "write", path);
    ledger_close(ledger);
    journalfile_remove(path);
    return error;
}

uint32_t ledger_rewrite(ledger_t *ledger, const journal_t &content, bool reopen)
{
    const std::wstring path = ledger_journalpath(ledger);
    std::wstring name = std::wstring(JOURNAL_NAME) + UNFINISHED_ENDING;
    for (ondisk_t entry; (entry = path_find(ledger->root + name)).found || entry.unknown;) {
        if (entry.unknown)
            return journal_failed("ledger_rewrite", L"FindFirstFileW", "look for a name beside", path);
        name += UNFINISHED_ENDING;
    }
    const std::wstring temporary = ledger->root + name;
    if (!ledger_note(ledger, journal_made(name), true))
        return ERROR_WRITE_FAULT;
    HANDLE file = journalfile_open(temporary, CREATE_NEW);
    if (!file) {
        const uint32_t error = journal_failed("ledger_rewrite", L"CreateFileW", "create", temporary);
        ledger_note(ledger, journal_gone(name));
        return error;
    }
    const bool filled = journalfile_fill(file, content);
    const DWORD fill_error = GetLastError();
    closehandle_log(file, L"ledger_rewrite", L"file");
    ledger_close(ledger);
    if (filled && retry_move(path_verbatim(temporary), path_verbatim(path),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, &ledger->held))
        return reopen ? ledger_open(ledger) : ERROR_SUCCESS;
    if (!filled)
        SetLastError(fill_error);
    const uint32_t error =
        journal_failed("ledger_rewrite", filled ? L"MoveFileExW" : L"WriteFile", "replace", path);
    // The old journal names it, should it stay.
    journalfile_remove(temporary, &ledger->held);
    return error;
}

void ledger_close(ledger_t *ledger)
{
    if (ledger->journal)
        closehandle_log(std::exchange(ledger->journal, nullptr), L"ledger_close", L"journal");
}

bool ledger_remove(ledger_t *ledger)
{
    ledger_close(ledger);
    if (journalfile_remove(ledger_journalpath(ledger), &ledger->held))
        return true;
    journal_failed("ledger_remove", L"DeleteFileW", "remove", ledger_journalpath(ledger));
    return false;
}
