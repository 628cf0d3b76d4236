// The folder that a run extracts into, and the account of what the run has put there and may remove again.
//
// One run at a time, on the whole computer, works in an extraction folder: a run waits for the lock before
// it writes anything and holds it until its clean-up is done. It notes in a journal in the folder what it is
// about to create and to move aside, before it does so, and the next run that enters the folder undoes what
// the journal of a run that was killed still lists.
#pragma once

#include "install/ledger.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum entrykind_t {
    ENTRY_FILE,
    ENTRY_FOLDER
};

enum workfolderstate_t {
    WORKFOLDER_OUTSIDE, ///< Not entered yet, or given up waiting.
    WORKFOLDER_ENTERED,
    WORKFOLDER_REFUSED, ///< Nothing is written into it for the rest of the run.
};

struct workfolder_t {
    std::wstring path; ///< As it was given, for the log.
    std::wstring root; ///< The full path, with a closing backslash.
    bool disposable;   ///< It is TEMP's folder of our name, which goes when nothing is left in it.
    bool keep;         ///< What the run writes is meant to stay, but where something was there before.
    bool replace;      ///< What the run writes takes the place of what was there, outside spared folders.

    /// Asked while another run holds the lock: false gives up waiting. Without it the run waits as long as
    /// it takes.
    std::function<bool()> wanted;

    /// The folders of driverpacks and drivers that overlap with it on disk, each once, by its key.
    std::map<std::wstring, std::wstring> spared;

    /// The folder itself and those above it, as far as they did not exist; the deepest first. Taken again
    /// on entering.
    std::vector<std::wstring> missing;

    /// What the run owns there, and its journal.
    ledger_t ledger;
    /// The earlier run created the folder itself, which goes when it is empty. What it created above stays:
    /// the journal, which says so, is anybody's to write.
    bool inherited;

    workfolderstate_t state;
    uint32_t refusal; ///< Why it was refused.
    HANDLE lock;      ///< The mutex, from entering to the end of the clean-up.
};

/// A folder that the user has named. Nothing is created yet.
[[nodiscard]] workfolder_t workfolder_at(const std::wstring &path);

/// "QVR" in this computer's TEMP folder. A link of that name is removed on entering; where it cannot be,
/// nothing is written through it.
[[nodiscard]] workfolder_t workfolder_default();

/// Makes sure that what is in `other`, a folder of driverpacks or drivers, outlasts the run, even with
/// `keep` and `replace`, should the two folders overlap.
void workfolder_spare(workfolder_t *folder, const std::wstring &other);

/// Whether `other`, given to workfolder_spare before, overlaps with the folder on disk.
[[nodiscard]] bool workfolder_overlaps(const workfolder_t *folder, const std::wstring &other);

/// Takes the lock, waiting for another run to finish first, undoes what a killed run left in the folder and
/// opens this run's journal. Each call after the first returns what the first did. The lock belongs to the
/// calling thread, which must be the one that calls workfolder_clean. Every step that writes, moves or
/// removes there rides out another program that holds a file for a moment (foundation/retry.h), and waits
/// for each file that stays held once in the run: after that, it and the folders above it are taken as they
/// are, at once.
/// ERROR_SUCCESS; ERROR_CANCELLED when `wanted` gave up waiting, which a later call may try again; or why
/// the folder cannot be used: the journal of an earlier run is no journal (ERROR_FILE_CORRUPT) or cannot be
/// read, and nothing that it lists is touched; or this run's journal cannot be written.
[[nodiscard]] uint32_t workfolder_enter(workfolder_t *folder);

/// To be called before a file or folder is written at a path below the root; enters the folder first. What
/// is there and has to outlast the run is moved aside, a folder where a file is to be written included, and
/// so is whatever a short name in the path stands for: it is never taken for the entry of that name. With
/// `existing`, says whether a folder is to be written where one that the run did not create is: its times
/// and attributes are not the run's to set. False when the path cannot be written: it leads through a link or
/// a file, the folder cannot be entered, or the move or the journal fails.
[[nodiscard]] bool workfolder_claim(workfolder_t *folder, const std::wstring &relative,
                                    entrykind_t kind = ENTRY_FILE, bool *existing = nullptr);

/// Puts back what was moved aside, in place of what the run wrote there, and returns the paths below the root
/// where it did so, or tried to, with those of the short names under which the run wrote in its place unless
/// that stays beside it. What stands in the way and is not the run's keeps it from going back.
std::vector<std::wstring> workfolder_restore(workfolder_t *folder);

/// Restores the folder. Then, without `keep`, removes what the run created, and nothing else: a folder that
/// it created goes whole, unless a folder that is spared, or that the program is started from or works in,
/// lies in it; what was there before stays. A folder left empty goes when the run created it, and so does
/// TEMP's. Links are removed, never followed. What cannot be undone stays in the journal for the next run,
/// and the log says so. Then the lock is released.
void workfolder_clean(workfolder_t *folder);
