// The folder that a run extracts into, and the account of what the run has put there and may remove again.
#pragma once

#include <map>
#include <string>
#include <vector>

/// A file that was in the run's way, and waits under another name to be put back. Paths below the root.
struct displaced_t {
    std::wstring relative;
    std::wstring aside;
};

struct workfolder_t {
    std::wstring path; ///< As it was given, for the log.
    std::wstring root; ///< The full path, with a closing backslash.
    bool disposable;   ///< It is TEMP's folder of our name, which goes when nothing is left in it.
    bool keep;         ///< What the run writes is meant to stay, in place of what was there.

    /// The folders of driverpacks and drivers that overlap with it on disk.
    std::vector<std::wstring> spared;

    /// The folder itself and those above it, as far as they did not exist; the deepest first.
    std::vector<std::wstring> missing;

    /// Every file and folder that the run created below `root`, under its path in upper case, as it is spelt.
    std::map<std::wstring, std::wstring> written;

    std::vector<displaced_t> displaced;
};

/// A folder that the user has named. Nothing is created yet.
[[nodiscard]] workfolder_t workfolder_at(const std::wstring &path);

/// "QVR" in this computer's TEMP folder. A link of that name is removed; where it cannot be, nothing is
/// claimed through it.
[[nodiscard]] workfolder_t workfolder_default();

/// Makes sure that what is in `other`, a folder of driverpacks or drivers, outlasts the run, even with
/// `keep`, should the two folders overlap.
void workfolder_spare(workfolder_t *folder, const std::wstring &other);

/// To be called before a file or folder is written at a path below the root. A file that is there and has
/// to outlast the run is moved aside. False when that fails, or the way there leads through a link.
[[nodiscard]] bool workfolder_claim(workfolder_t *folder, const std::wstring &relative);

/// Puts back the files that were moved aside, in place of what the run wrote there, and returns their paths.
std::vector<std::wstring> workfolder_restore(workfolder_t *folder);

/// Restores the folder. Then, without `keep`, removes what the run created, and nothing else: a folder that
/// it created goes whole, unless a folder that is spared, or that the program is started from or works in,
/// lies in it; what was there before stays. A folder left empty goes when the run created it, and so does
/// TEMP's. Links are removed, never followed.
void workfolder_clean(workfolder_t *folder);
