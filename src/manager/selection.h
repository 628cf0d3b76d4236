// Which rows of the list are shown, and which are selected for installation.
#pragma once

#include "manager/manager.h"

/// Shows the rows that the FILTER_SHOW_* bits ask for, and those that are selected or carry a result, and
/// marks the rows that they offer. Collapses every device. The caller lays the list out afterwards.
void manager_filter(manager_t *manager, uint32_t show);

[[nodiscard]] bool hwidmatch_isusable(const hwidmatch_t *candidate);

/// Whether an installation would process the row: selected, shown, and with a candidate.
[[nodiscard]] bool drvitem_ispending(const drvitem_t *row);
[[nodiscard]] int manager_countpending(const manager_t *manager);

/// Selects the first shown candidate of every device that the filters offer (drvitem_t::offered). A device
/// gets none when any of its rows already carries a result. What the views add, and
/// the alternatives that manager_expand shows, are selected only by hand. The restore point is ticked along
/// when anything is selected.
void manager_selectall(manager_t *manager);
void manager_selectnone(manager_t *manager);

/// Flips the selection of a candidate or of the restore point, and leaves any other row alone.
/// A device keeps at most one selected candidate.
void manager_toggle(manager_t *manager, int32_t index);

/// Shows or hides the alternatives of the row's device: the candidates that manager_countvalid counts.
void manager_expand(manager_t *manager, int32_t index);

/// The candidates of a group that are usable, or all of them under FILTER_SHOW_INVALID.
[[nodiscard]] int manager_countvalid(const manager_t *manager, int32_t group);

/// Whether the next installation starts with a restore point. The row is the truth; the panel follows it.
void set_rstpnt(manager_t *manager, bool on);

/// Clears the results of an installation and asks for a fresh list.
void manager_closeinstall(manager_t *manager);
