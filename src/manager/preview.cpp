#include "manager/preview.h"

#include "foundation/options.h"
#include "manager/selection.h"
#include "vault/langkeys.h"

#include <iterator>

constexpr wchar_t SAMPLE_FOLDER[] = L"drpext";
constexpr int32_t FIRST_SAMPLE_GROUP = 1;

struct sample_t {
    bool starts_group = false;
    int32_t status = 0; ///< Of the row.
    int32_t progress = 0;
    bool checked = false;
    int32_t candidate_status = 0;
    int32_t notfound_status = 0;
};

constexpr sample_t samples[] = {
    {.starts_group = true, .status = STR_INST_EXTRACT, .progress = 300, .checked = true},
    {.status = STR_INST_INSTALL, .progress = 900, .checked = true},
    {.status = STR_INST_EXTRACT, .progress = 400},
    {.status = STR_INST_OK},
    {.status = STR_INST_REBOOT},
    {.status = STR_INST_FAILED},

    {.starts_group = true, .candidate_status = STATUS_INVALID},
    {.candidate_status = STATUS_MISSING},
    {.candidate_status = STATUS_DUP | STATUS_CURRENT | STATUS_SAME},

    {.starts_group = true, .candidate_status = STATUS_NEW | STATUS_BETTER},
    {.candidate_status = STATUS_NEW | STATUS_SAME},
    {.candidate_status = STATUS_NEW | STATUS_WORSE},
    {.candidate_status = STATUS_CURRENT | STATUS_BETTER},
    {.candidate_status = STATUS_CURRENT | STATUS_SAME},
    {.candidate_status = STATUS_CURRENT | STATUS_WORSE},
    {.candidate_status = STATUS_OLD | STATUS_BETTER},
    {.candidate_status = STATUS_OLD | STATUS_SAME},
    {.candidate_status = STATUS_OLD | STATUS_WORSE},

    {.starts_group = true, .notfound_status = STATUS_NF_MISSING},
    {.notfound_status = STATUS_NF_STANDARD},
    {.notfound_status = STATUS_NF_UNKNOWN},
};

static void drvitem_makesample(drvitem_t *row, const sample_t &sample)
{
    row->checked = sample.checked;
    row->hwidmatch->compat = COMPAT_SIGNED;
    if (sample.status) {
        row->status = sample.status;
        row->progress = sample.progress;
    } else if (sample.candidate_status) {
        row->hwidmatch->status = sample.candidate_status;
    } else {
        row->devicematch->status = sample.notfound_status;
        row->hwidmatch = nullptr;
    }
}

void manager_testitems(manager_t *manager)
{
    if (install_state != INSTALL_IDLE)
        return;
    manager_filter(manager, FILTER_SHOW_CURRENT | FILTER_SHOW_NEWER);
    manager->preview = true;
    drpext_dir = SAMPLE_FOLDER;

    int32_t group = FIRST_SAMPLE_GROUP;
    for (drvitem_t &row : manager_rows(manager).first(FIXEDITEM_COUNT).subspan(FIXEDITEM_VIRUS_AUTORUN)) {
        row.group = group;
        row.visible = VISIBLE_SHOWN;
    }

    const sample_t *sample = std::begin(samples);
    for (drvitem_t &row : manager_devicerows(manager)) {
        if (!row.visible)
            continue;
        if (sample == std::end(samples)) {
            row.checked = false;
            row.visible = 0;
            continue;
        }
        group += sample->starts_group;
        row.group = group;
        drvitem_makesample(&row, *sample++);
    }
}

void manager_droppreviewfolder(const manager_t *manager)
{
    if (manager->preview && drpext_dir == SAMPLE_FOLDER)
        drpext_dir.clear();
}
