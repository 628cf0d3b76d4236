#include "ui/dialogs.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/install.h"
#include "manager/viewport.h"
#include "ui/handover.h"
#include "vault/vault.h"

#include <commdlg.h>
#include <shlobj.h>

/// The file types with the NULs between them. A copy, because the language may be reloaded under the dialog.
static std::wstring snapshot_filter()
{
    std::wstring filter;
    for (const wchar_t *part = lang_text(STR_OPENSNAPSHOT); *part; part += wcslen(part) + 1)
        filter.append(part).push_back(L'\0');
    // A description that lacks its pattern must not make the dialog read past the end.
    return filter + L'\0';
}

void opensnapshot()
{
    wchar_t path[TEXT_MAX + 1] = {};
    {
        const lockguard_t guard(&sync);
        state_file.copy(path, TEXT_MAX);
    }
    const std::wstring filter = snapshot_filter();

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hMain;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = std::size(path);
    dialog.lpstrDefExt = L"snp";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&dialog))
        handover_usesnapshot(path);
}

/// Empty when the user cancels, or chooses something that is no folder on a disk.
static std::wstring folder_choose()
{
    // The dialog's new style needs OLE.
    const HRESULT ole = OleInitialize(nullptr);
    const scopeguard_t uninitialize([&] {
        if (SUCCEEDED(ole))
            OleUninitialize();
    });

    const std::wstring title = lang_copy(STR_EXTRACTFOLDER);
    wchar_t path[MAX_PATH] = {};
    BROWSEINFOW dialog = {};
    dialog.hwndOwner = hMain;
    dialog.pszDisplayName = path;
    dialog.lpszTitle = title.c_str();
    dialog.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;

    ITEMIDLIST *chosen = SHBrowseForFolderW(&dialog);
    const scopeguard_t release([&] { CoTaskMemFree(chosen); });
    return chosen && SHGetPathFromIDListW(chosen, path) ? path : L"";
}

void extractto()
{
    if (install_state != INSTALL_IDLE)
        return;
    const std::wstring folder = folder_choose();
    // A hand-over under the dialog may have started an unattended pass.
    if (folder.empty() || install_state != INSTALL_IDLE)
        return;

    const std::wstring program = system_modulepath();
    const std::wstring copy = path_join(folder, L"kfw.exe");
    if (!CopyFileW(program.c_str(), copy.c_str(), FALSE))
        log_err("ERROR in extractto(): failed CopyFile(%ws,%ws)\n", program.c_str(), copy.c_str());
    install_start(INSTALLMODE_EXTRACT, folder);
}

void selectdrpdir()
{
    const std::wstring folder = folder_choose();
    if (!folder.empty())
        handover_usefolder(folder);
}
