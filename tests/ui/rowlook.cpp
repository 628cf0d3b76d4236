// What the rows say, and their styles.

#include "ui/rowlook.h"

#include "foundation/options.h"
#include "support/world.h"
#include "vault/langkeys.h"

#include <doctest/doctest.h>

struct rowfixture_t {
    world_t world{
        {.devices = {{.name = L"Sound", .hardwareids = {L"ID\\SOUND"}, .problem = PROBLEM_NODRIVER},
                     {.name = L"Modem", .hardwareids = {L"ID\\MODEM"}, .problem = PROBLEM_NODRIVER}}},
        {{.infs = {{.ids = {"ID\\SOUND"}}}}}};
    int32_t index = world_findrow(L"Sound");
    drvitem_t *row = world_row(L"Sound");
};

TEST_CASE_FIXTURE(rowfixture_t, "a row tells how its candidate compares, until the installer has news of it")
{
    constexpr int32_t UPDATE = STATUS_NEW | STATUS_SAME;
    constexpr struct {
        int32_t verdict;
        compat_t compat;
        int32_t status;
        boxid_t box;
        const wchar_t *text;
    } cases[] = {
        {UPDATE, COMPAT_SIGNED, 0, BOX_DRVITEM_SN, L"Updated driver available"},
        {STATUS_OLD | STATUS_BETTER, COMPAT_SIGNED, 0, BOX_DRVITEM_BO,
         L"More optimal driver available, though it's older"},
        {UPDATE | STATUS_DUP, COMPAT_YES, 0, BOX_DRVITEM_WO,
         L"Updated driver available (duplicate) (not signed)"},
        {STATUS_MISSING, COMPAT_SIGNED, 0, BOX_DRVITEM_MS, L"Driver available (driver not installed yet),28"},
        {UPDATE | STATUS_INVALID, COMPAT_NO, 0, BOX_DRVITEM_IN, L"Incompatible driver (not signed)"},
        {UPDATE, COMPAT_SIGNED, STR_INST_EXTRACT, BOX_DRVITEM_D0, L"Extracting... 55% (stage 1 of 2)"},
        {UPDATE, COMPAT_SIGNED, STR_EXTR_EXTRACTING, BOX_DRVITEM_SN, L"Extracting...  45%"},
        {STATUS_MISSING, COMPAT_YES, STR_INST_OK, BOX_DRVITEM_D1, L"Successfully installed"},
        {UPDATE, COMPAT_SIGNED, STR_INST_FAILED, BOX_DRVITEM_DE, L"Failed to install, error  E000020B"},
    };
    row->progress = 455;
    row->error = static_cast<int32_t>(0xE000020B);
    for (const auto &entry : cases) {
        row->hwidmatch->status = entry.verdict;
        row->hwidmatch->compat = entry.compat;
        row->status = entry.status;
        CHECK(drvitem_gettext(manager_cur, index).line2 == entry.text);
        CHECK(drvitem_getbox(manager_cur, index) == entry.box);
    }

    CHECK(drvitem_gettext(manager_cur, world_findrow(L"Modem")).line1 == L"Modem");
    CHECK(drvitem_getbox(manager_cur, world_findrow(L"Modem")) == BOX_DRVITEM_NM);
}

TEST_CASE_FIXTURE(rowfixture_t, "the progress row names the driver being installed, if its row has one")
{
    drvitem_t *overall = &manager_cur->items[FIXEDITEM_INSTALL];
    overall->status = STR_INST_INSTALLING;
    overall->error = 1;
    overall->total = 3;
    install_state = INSTALL_RUNNING;

    install_item = index;
    CHECK(drvitem_gettext(manager_cur, FIXEDITEM_INSTALL).line1 == L"Installing...  (2 of 3)");
    CHECK(drvitem_gettext(manager_cur, FIXEDITEM_INSTALL).line2 == L"Example driver");
    for (const int32_t other : {int32_t{FIXEDITEM_RESTOREPOINT}, world_findrow(L"Modem"), 1000}) {
        install_item = other;
        CHECK(drvitem_gettext(manager_cur, FIXEDITEM_INSTALL).line2.empty());
    }
}

TEST_CASE_FIXTURE(rowfixture_t, "a pack is labelled with its folder below the driverpack folder")
{
    CHECK(drvitem_getpacklabel(manager_cur, row->hwidmatch) == L"example.7z");
    REQUIRE(driverpack_setlocation(row->hwidmatch->drp, drp_dir + L"\\net", L"lan.7z"));
    CHECK(drvitem_getpacklabel(manager_cur, row->hwidmatch) == L"net\\lan.7z");
}
