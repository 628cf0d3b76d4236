// The rows of the driver list: eleven fixed ones, then one for each candidate or device without any.
#pragma once

#include "foundation/lock.h"
#include "matcher/matcher.h"

#include <span>
#include <string_view>
#include <vector>

/// Guards `manager_cur`, every row, and with them the life of the bundle that the rows point into.
/// Every function of manager/ that takes a manager or a row expects its caller to hold it. Nobody who
/// holds it waits: not for a thread, a window of another thread, a dialog, a menu or a program.
inline lock_t sync;

enum fixeditem_t : int32_t {
    FIXEDITEM_PLACEHOLDER, ///< Never shown.
    FIXEDITEM_VIRUS_AUTORUN,
    FIXEDITEM_VIRUS_RECYCLER,
    FIXEDITEM_VIRUS_HIDDEN,
    FIXEDITEM_EMPTYDRP,
    FIXEDITEM_NOUPDATES,
    FIXEDITEM_DRPEXT,
    FIXEDITEM_SNAPSHOT,
    FIXEDITEM_INDEXING,
    FIXEDITEM_INSTALL,
    FIXEDITEM_RESTOREPOINT, ///< The first row that scrolls; those before it are pinned.
    FIXEDITEM_COUNT         ///< The first device row.
};

/// Bits of `drvitem_t::visible`.
enum : int32_t {
    VISIBLE_SHOWN = 0x1,
    VISIBLE_EXPANDED = 0x2, ///< As one of the alternatives of an expanded device.
    VISIBLE_KEPT = 0x4,     ///< Because it was selected when its device was collapsed.

    VISIBLE_COMPRESSING = 0x2, ///< On FIXEDITEM_INDEXING: shown, with the label for saving.
};

/// Pixels with 16 bits of fraction. 32 bits would end near the 885th row.
using rowpos_t = int64_t;
constexpr rowpos_t ROWPOS_PIXEL = 65536;

constexpr int32_t PROGRESS_FULL = 1000;
constexpr size_t ITEMTEXT_MAX = 1023;

struct drvitem_t {
    devicematch_t *devicematch; ///< Null on a fixed row.
    hwidmatch_t *hwidmatch;     ///< Null on a fixed row and for a device without candidates.
    int32_t group;              ///< The same for all rows of a device.
    bool first;                 ///< Leads its group.
    /// The filters would show it, and it can be installed, also without the views that only add rows to look
    /// at ("Show invalid", "Show duplicates"). Only such a row is selected for the user.
    bool offered;

    // What a rescan carries over.
    bool checked;
    int32_t visible;
    int32_t status;   ///< The language key of what was done with the row; 0 for nothing.
    int32_t error;    ///< Why that failed. On FIXEDITEM_INDEXING and FIXEDITEM_INSTALL: the items done.
    int32_t total;    ///< On those two: the items in all.
    int32_t progress; ///< Up to PROGRESS_FULL.
    rowpos_t startpos;
    rowpos_t curpos; ///< DRVITEM_DIST_Y0 below the top of the row's box.
    rowpos_t targetpos;
    rowpos_t speed; ///< Per millisecond.
};

struct manager_t {
    matcher_t *matcher;
    drvitem_t *items;
    heap_t items_heap;
    wchar_t text[FIXEDITEM_COUNT][ITEMTEXT_MAX + 1]; ///< Free text; only fixed rows have any.
    uint32_t animstart;                              ///< The tick count of the last layout.
    bool preview;                                    ///< The rows are samples for trying a theme.
};

/// A double buffer: the next list is built beside the one shown, and takes over its state.
inline manager_t managers[2];
inline manager_t *manager_cur = &managers[0];

/// Makes a list of the fixed rows alone.
void manager_init(manager_t *manager, matcher_t *matcher);
void manager_release(manager_t *manager);

/// Replaces the device rows with hidden, unselected ones for the manager's matcher.
void manager_populate(manager_t *manager);

/// The matcher's devices in list order: by the archive name of the best candidate, those without any last.
[[nodiscard]] std::vector<int32_t> manager_sortdevices(const matcher_t *matcher);

/// Shows a fixed row with a text and a progress bar.
void manager_setitemtext(manager_t *manager, fixeditem_t index, std::wstring_view text, int32_t progress);

inline std::span<drvitem_t> manager_rows(const manager_t *manager)
{
    return heap_items<drvitem_t>(&manager->items_heap);
}

inline std::span<drvitem_t> manager_devicerows(const manager_t *manager)
{
    return manager_rows(manager).subspan(FIXEDITEM_COUNT);
}

/// The device row at an index that may have been kept from another list; null when there is none.
[[nodiscard]] drvitem_t *manager_getdevicerow(const manager_t *manager, int32_t index);

/// The whole pixels of the row's current position.
[[nodiscard]] int drvitem_gety(const drvitem_t *row);
