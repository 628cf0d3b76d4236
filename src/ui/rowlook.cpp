/*
 * Maps a row of the list to a box style and two lines of text, from the row's index, the status
 * the installer left in it and the match bits of its candidate. Fixed rows are picked by index,
 * and an index without a case of its own is treated as a device row. Style and text look their
 * verdicts up in the same tables, so the two agree on what a combination of bits means. Nothing is
 * stored here: the functions read the manager and globals such as `install_state` afresh, which is
 * why the lock must be held.
 */
#include "ui/rowlook.h"

#include "foundation/file.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "vault/vault.h"

/// A combination of STATUS_* bits with its style and its text.
struct verdict_t {
    int32_t bits;
    boxid_t box;
    langkey_t text;
};

// Each entry pairs one of better, same or worse with one of new, current or old, so a status with
// a single bit from each group fits exactly one entry.
constexpr verdict_t candidate_verdicts[] = {
    {STATUS_BETTER | STATUS_NEW, BOX_DRVITEM_BN, STR_STATUS_BETTER_NEW},
    {STATUS_SAME | STATUS_NEW, BOX_DRVITEM_SN, STR_STATUS_SAME_NEW},
    {STATUS_WORSE | STATUS_NEW, BOX_DRVITEM_WN, STR_STATUS_WORSE_NEW},
    {STATUS_BETTER | STATUS_CURRENT, BOX_DRVITEM_BC, STR_STATUS_BETTER_CUR},
    {STATUS_SAME | STATUS_CURRENT, BOX_DRVITEM_SC, STR_STATUS_SAME_CUR},
    {STATUS_WORSE | STATUS_CURRENT, BOX_DRVITEM_WC, STR_STATUS_WORSE_CUR},
    {STATUS_BETTER | STATUS_OLD, BOX_DRVITEM_BO, STR_STATUS_BETTER_OLD},
    {STATUS_SAME | STATUS_OLD, BOX_DRVITEM_SO, STR_STATUS_SAME_OLD},
    {STATUS_WORSE | STATUS_OLD, BOX_DRVITEM_WO, STR_STATUS_WORSE_OLD},
};

constexpr verdict_t notfound_verdicts[] = {
    {STATUS_NF_STANDARD, BOX_DRVITEM_NS, STR_STATUS_NF_STANDARD},
    {STATUS_NF_UNKNOWN, BOX_DRVITEM_NU, STR_STATUS_NF_UNKNOWN},
    {STATUS_NF_MISSING, BOX_DRVITEM_NM, STR_STATUS_NF_MISSING},
};

constexpr int PROGRESS_PER_PERCENT = PROGRESS_FULL / 100;

/// The extraction takes a row's bar to this far short of its end, but is counted up to 100 per cent.
constexpr int PROGRESS_INSTALLING = 100;

// The first entry whose bits are all set wins, and further bits do no harm: STATUS_SAME |
// STATUS_NEW | STATUS_DUP still finds the entry for STATUS_SAME | STATUS_NEW. Without a match the
// result is the plain box with STR_EMPTY, so callers need no check.
static verdict_t verdict_find(std::span<const verdict_t> verdicts, int32_t status)
{
    for (const verdict_t &verdict : verdicts) {
        if ((status & verdict.bits) == verdict.bits)
            return verdict;
    }
    return {0, BOX_DRVITEM, STR_EMPTY};
}

/// The style for what the installer has done with a row; BOX_DRVITEM when that says nothing.
static boxid_t progress_getbox(int32_t status)
{
    // The status is also the key of the text that the row shows, so a new installer text needs a
    // case here to get a style.
    switch (status) {
    case STR_INST_INSTALLING:
    case STR_INST_EXTRACT:
    case STR_INST_INSTALL:
    case STR_REST_CREATING: return BOX_DRVITEM_D0;
    case STR_INST_COMPLITED:
    case STR_INST_OK:
    case STR_EXTR_OK:
    case STR_REST_CREATED: return BOX_DRVITEM_D1;
    case STR_INST_COMPLITED_RB:
    case STR_INST_REBOOT: return BOX_DRVITEM_D2;
    case STR_INST_FAILED:
    case STR_EXTR_FAILED:
    case STR_REST_FAILED: return BOX_DRVITEM_DE;
    default: return BOX_DRVITEM;
    }
}

// Extracting and stopping are styled for this row alone; a device row with either status falls
// through to the style of its candidate.
static boxid_t installrow_getbox(int32_t status)
{
    if (status == STR_EXTR_EXTRACTING)
        return BOX_DRVITEM_D0;
    return status == STR_INST_STOPPING ? BOX_DRVITEM_DE : progress_getbox(status);
}

static boxid_t devicerow_getbox(const drvitem_t *row)
{
    const hwidmatch_t *candidate = row->hwidmatch;
    if (!candidate)
        return verdict_find(notfound_verdicts, row->devicematch->status).box;

    // The order of the tests is the order of precedence: an invalid candidate hides even the
    // installer's result, and that result hides everything below it.
    if (candidate->status & STATUS_INVALID)
        return BOX_DRVITEM_IN;
    if (const boxid_t box = progress_getbox(row->status); box != BOX_DRVITEM)
        return box;
    if (candidate->status & STATUS_MISSING)
        return BOX_DRVITEM_MS;
    // Replaces the verdict: a candidate that is better and new still gets the box of a worse and
    // old one when it is not signed.
    if (candidate->compat != COMPAT_SIGNED)
        return BOX_DRVITEM_WO;
    return verdict_find(candidate_verdicts, candidate->status).box;
}

boxid_t drvitem_getbox(const manager_t *manager, int32_t index)
{
    const drvitem_t *row = &manager->items[index];
    switch (index) {
    case FIXEDITEM_VIRUS_AUTORUN:
    case FIXEDITEM_VIRUS_RECYCLER:
    case FIXEDITEM_VIRUS_HIDDEN: return BOX_DRVITEM_VR;
    case FIXEDITEM_EMPTYDRP:
    case FIXEDITEM_DRPEXT:
    case FIXEDITEM_SNAPSHOT: return BOX_DRVITEM_IF;
    case FIXEDITEM_NOUPDATES: return manager_devicerows(manager).empty() ? BOX_DRVITEM_IF : BOX_DRVITEM_IU;
    case FIXEDITEM_INSTALL: return installrow_getbox(row->status);
    case FIXEDITEM_RESTOREPOINT: return progress_getbox(row->status);
    // Fixed rows without a case above land here too, and devicerow_getbox must not be given a null
    // `devicematch`.
    default: return row->devicematch ? devicerow_getbox(row) : BOX_DRVITEM;
    }
}

// Unlike the box, the text keeps the verdict of an unsigned candidate and only appends a note. The
// row must have a `devicematch`.
static std::wstring drvitem_statusstr(const drvitem_t *row)
{
    const hwidmatch_t *candidate = row->hwidmatch;
    if (!candidate)
        return lang_text(verdict_find(notfound_verdicts, row->devicematch->status).text);

    std::wstring text;
    if (candidate->status & STATUS_INVALID)
        text = lang_text(STR_STATUS_INVALID);
    else if (candidate->status & STATUS_MISSING)
        text = text_format(L"%s,%d", lang_text(STR_STATUS_MISSING), row->devicematch->device->problem);
    else
        text = lang_text(verdict_find(candidate_verdicts, candidate->status).text);

    if (candidate->status & STATUS_DUP)
        text += lang_text(STR_STATUS_DUP);
    if (candidate->compat != COMPAT_SIGNED)
        text += lang_text(STR_STATUS_NOTSIGNED);
    return text;
}

static std::wstring candidaterow_getstatus(const drvitem_t *row)
{
    const wchar_t *text = lang_text(row->status);
    switch (row->status) {
    // STR_EMPTY means that the installer has nothing to report, so the verdict is shown instead.
    case STR_EMPTY: return drvitem_statusstr(row);
    case STR_INST_EXTRACT:
        // Adds the missing stretch back: at PROGRESS_FULL - 100 the sum is PROGRESS_FULL, which
        // divides to 100 per cent if PROGRESS_FULL is a multiple of 100.
        return lang_format(row->status, (row->progress + PROGRESS_INSTALLING) / PROGRESS_PER_PERCENT);
    case STR_EXTR_EXTRACTING: return text_format(L"%s %d%%", text, row->progress / PROGRESS_PER_PERCENT);
    // The error is shown in hexadecimal, so 1603 appears as 643.
    case STR_INST_FAILED:
    case STR_EXTR_FAILED: return text_format(L"%s %X", text, row->error);
    default: return text;
    }
}

static rowtext_t devicerow_gettext(const manager_t *manager, const drvitem_t *row)
{
    if (row->hwidmatch)
        return {text_widen(hwidmatch_getdesc(row->hwidmatch)), candidaterow_getstatus(row)};
    return {state_gettext(manager->matcher->state, row->devicematch->device->DeviceDesc),
            drvitem_statusstr(row)};
}

static std::wstring count_tostr(int label, int done, int total)
{
    return text_format(L"%s (%d%s%d)", lang_text(label), done, lang_text(STR_OF), total);
}

static rowtext_t installrow_gettext(const manager_t *manager, const drvitem_t *row)
{
    // Read once, so that both lines of the text are chosen for the same state.
    const installstate_t state = install_state;
    if (state == INSTALL_IDLE)
        return {lang_text(row->status), lang_text(STR_INST_CLOSE)};

    const drvitem_t *current = manager_getdevicerow(manager, install_item);
    // `error` serves as a counter here. While the installation runs, an `error` of 4 with a
    // `total` of 10 is shown as 5 of 10, because the row being worked on is counted too.
    return {state == INSTALL_RUNNING ? count_tostr(row->status, row->error + 1, row->total)
                                     : lang_format(row->status, row->progress),
            current && current->hwidmatch ? text_widen(hwidmatch_getdesc(current->hwidmatch)) : L""};
}

rowtext_t drvitem_gettext(const manager_t *manager, int32_t index)
{
    const drvitem_t *row = &manager->items[index];
    switch (index) {
    case FIXEDITEM_PLACEHOLDER: return {};
    case FIXEDITEM_VIRUS_AUTORUN: return {lang_text(STR_VIRUS), lang_text(STR_VIRUS_AUTORUN)};
    case FIXEDITEM_VIRUS_RECYCLER: return {lang_text(STR_VIRUS), lang_text(STR_VIRUS_RECYCLER)};
    case FIXEDITEM_VIRUS_HIDDEN: return {lang_text(STR_VIRUS), lang_text(STR_VIRUS_HIDDEN)};
    case FIXEDITEM_EMPTYDRP: return {lang_text(STR_EMPTYDRP), manager->matcher->collection->driverpack_dir};
    case FIXEDITEM_NOUPDATES:
        return {lang_text(manager_devicerows(manager).empty() ? STR_INITIALIZING : STR_NOUPDATES), {}};
    case FIXEDITEM_DRPEXT: return {drpext_dir, lang_text(STR_CLOSE_DRPEXT)};
    case FIXEDITEM_SNAPSHOT: return {state_file, lang_text(STR_CLOSE_SNAPSHOT)};
    case FIXEDITEM_INDEXING:
        // As in the installation row, `error` is a count and not a failure.
        return {count_tostr(row->visible == VISIBLE_COMPRESSING ? STR_INDEXLZMA : STR_INDEXING, row->error,
                            row->total),
                manager->text[index]};
    case FIXEDITEM_INSTALL: return installrow_gettext(manager, row);
    case FIXEDITEM_RESTOREPOINT: return {lang_text(row->status), {}};
    default: return devicerow_gettext(manager, row);
    }
}

// The folder must begin with the driverpack folder, which is cut off by length without comparing.
// With a root of 7 characters, "drivers\net" loses 8, the separator included, and leaves "net" to
// be joined with the name. An archive directly in the root has nothing left to cut and is shown by
// name alone.
std::wstring drvitem_getpacklabel(const manager_t *manager, const hwidmatch_t *candidate)
{
    const std::wstring_view folder = hwidmatch_getpackpath(candidate);
    const size_t root = manager->matcher->collection->driverpack_dir.size();
    const wchar_t *name = hwidmatch_getpackname(candidate);
    return folder.size() > root ? path_join(folder.substr(root + 1), name) : name;
}
