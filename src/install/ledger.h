// What a run owns in its extraction folder, and the journal there that records it. The steps below change
// the tables only together with the journal, so that the journal on disk and the tables in memory tell the
// same, whatever moment the run is killed at; others only read the tables. What may be claimed, set aside
// and removed is the work folder's to decide (install/workfolder.h).
#pragma once

#include "foundation/retry.h"
#include "install/journal.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Paths below the folder, under their keys, as they are spelt on disk.
using ownedpaths_t = std::map<std::wstring, std::wstring>;

struct ledger_t {
    std::wstring root; ///< The work folder's `root`, which sets it.
    HANDLE journal;    ///< Open for appending while the run is inside.

    /// Every file and folder that the run created below `root`.
    ownedpaths_t written;

    std::vector<displaced_t> displaced;
    /// The keys of `original` and `relative` of each of those, in order.
    std::multiset<std::wstring> awaiting;

    /// What an earlier run left and could not be undone on entering: it goes at the clean-up, also with
    /// `keep`, unless this run writes it anew.
    ownedpaths_t leftover;

    /// What another program held there for longer than a step waits, the journal included: the run waits
    /// for none of it, nor for a folder above it, again. The work folder's own steps use it too.
    retryheld_t held;
};

/// The key of a path below the folder, in the tables and in the journal alike: Windows tells names apart
/// without regard to case.
[[nodiscard]] std::wstring ledger_key(std::wstring_view path);

/// The tables of what a journal lists, with no journal open: what it made is left over, and that and what it
/// kept are the run's.
[[nodiscard]] ledger_t ledger_of(const std::wstring &root, const journal_t &journal);

/// Its full path.
[[nodiscard]] std::wstring ledger_journalpath(const ledger_t *ledger);

/// Whether the run created it, or a run before it did and this one may remove it.
[[nodiscard]] bool ledger_isours(const ledger_t *ledger, const std::wstring &relative);

/// Whether the run has written, or moved aside, anything below the folder: moving that aside in turn would
/// leave the journal naming places that are no longer where it says.
[[nodiscard]] bool ledger_holdsours(const ledger_t *ledger, const std::wstring &relative);

/// What waits to be put back, from now on: the rest has been put back, and the journal says so.
void ledger_setdisplaced(ledger_t *ledger, std::vector<displaced_t> displaced);

// The steps. A record that cannot be written is logged. Records that come before a move are on the disk
// before the move is, so that the journal tells the truth even after a power cut; what is only created, in a
// place that was free, can at worst be left behind. A move waits for another program that holds what it
// moves, as `held` allows (foundation/retry.h).

/// The run is about to create the file or folder. False when that cannot be noted: then it must not.
[[nodiscard]] bool ledger_made(ledger_t *ledger, const std::wstring &relative);

/// Moves `original`, as it is named on disk, to `aside`, out of the way of `relative`, which the run is then
/// about to write. False, and nothing is moved, when that cannot be noted; false, and the log says why, when
/// it cannot be moved.
[[nodiscard]] bool ledger_moveaside(ledger_t *ledger, const std::wstring &relative,
                                    const std::wstring &original, const std::wstring &aside);

/// What the run made there is no longer its own, with everything below it: the tables forget it at once,
/// and the record spells it as the record that made it, so that any reader matches the two, whatever its
/// idea of case. False when that cannot be noted: then nothing is to be moved into its place, since the
/// journal would still give it to the run.
[[nodiscard]] bool ledger_disown(ledger_t *ledger, const std::wstring &relative, bool before_move = false);

/// Moves what waits under another name back under its own, which is free, and notes that it is back; the
/// caller then leaves it out of ledger_setdisplaced. False, and the log says why, when it cannot be moved.
[[nodiscard]] bool ledger_moveback(ledger_t *ledger, const displaced_t &entry);

/// What an earlier run left, under that key, this run now writes anew: it is no longer left over.
void ledger_reclaim(ledger_t *ledger, const std::wstring &key);

/// What the run made has gone from the disk, with all below it, as the journal is told while one is open.
/// The tables still list it, and what they list is looked at again before the journal is settled.
void ledger_gone(ledger_t *ledger, const std::wstring &relative);

// The journal itself. Each step waits a little for another program that holds it (foundation/retry.h), as
// `held` allows where there is a ledger, and the log says why one fails.

/// The journal that an earlier run left, as it is to be acted on: nothing when there is none, or when it is
/// one that a run killed as it began left, which is then removed (the error when it cannot be). The error,
/// and nothing that it lists is touched, when it cannot be read or is no journal (ERROR_FILE_CORRUPT).
[[nodiscard]] uint32_t ledger_recall(const std::wstring &root, std::optional<journal_t> *journal);

/// Opens the journal that is there for appending.
[[nodiscard]] uint32_t ledger_open(ledger_t *ledger);

/// Begins the journal where there is none: it is created in its place with what it begins with, and stays
/// open for appending.
[[nodiscard]] uint32_t ledger_create(ledger_t *ledger, const journal_t &opening);

/// Puts a journal that holds `content` in the place of the open one, which goes on telling the truth until
/// then: the new text is written under a name that nothing has, which the open journal notes first. With
/// `reopen` the new journal is opened for appending. Where that fails, the old one stays.
uint32_t ledger_rewrite(ledger_t *ledger, const journal_t &content, bool reopen);

void ledger_close(ledger_t *ledger);

/// Closes the journal, which lists nothing more to be done, and removes it. False when it stays.
[[nodiscard]] bool ledger_remove(ledger_t *ledger);
