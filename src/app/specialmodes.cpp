#include "app/specialmodes.h"

#include "foundation/file.h"
#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/resource.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "install/archiver.h"
#include "install/driverinstall.h"

#include <windows.h>

constexpr wchar_t INSTALLEDID_DEFAULT_FILE[] = L"%temp%\\QVR2\\InstalledID.txt";

/// That of the shortest form of an ID, "VID_xxxx&PID_XXXX".
constexpr size_t HWID_MIN_LENGTH = 17;

/// The exit code of a check that has found its ID.
constexpr uint32_t EXITCODE_FOUND = 1;

constexpr int HELP_FONT_HEIGHT = 12;

void specialmode_archiver(const std::wstring &command)
{
    log_con("Executing '7za %ws'\n", command.c_str());
    runmode = RUNMODE_EXIT;
    exitcode = archiver_runtext(command);
    log_con("Ret: %d\n", exitcode.load());
}

void specialmode_install(const std::wstring &hwid, const std::wstring &infpath)
{
    log_con("Install '%ws' '%ws'\n", hwid.c_str(), infpath.c_str());
    // This run ends before installedid_run would see to it.
    installedid.file = system_expand(installedid.file);
    workfolder_t folder = workfolder_default();
    // The driver may have been unpacked into that very folder, and is not ours to remove.
    workfolder_spare(&folder, path_parent(path_absolute(infpath)));
    const driverresult_t result = driver_install(hwid, infpath, &folder);
    log_con("Ret: %X,%d\n", result.code, result.restart);
    workfolder_clean(&folder);

    reboot_needed = result.restart;
    exitcode = result.restart ? result.code | RESULT_RESTART : result.code;
    runmode = RUNMODE_EXIT;
}

void installedid_parse_save(const std::wstring &rest)
{
    if (rest.empty() || rest.front() == L' ')
        installedid.file = INSTALLEDID_DEFAULT_FILE;
    else if (rest.front() == L':')
        installedid.file = rest.substr(1);
    else
        return;
    installedid.save = true;
}

void installedid_parse_check(const std::wstring &argument, const std::wstring &rest)
{
    if (rest.size() < HWID_MIN_LENGTH) {
        log_err("invalid parameter %ws\n", argument.c_str());
        exitcode = ERROR_BAD_LENGTH;
        runmode = RUNMODE_EXIT;
        return;
    }
    const size_t equals = rest.rfind(L'=');
    installedid.hwid = rest.substr(0, equals);
    installedid.file = equals == std::wstring::npos ? INSTALLEDID_DEFAULT_FILE : rest.substr(equals + 1);
    installedid.check = true;
}

/// The captions and the read-only style are the dialog resource's.
static void cmdhelp_oninit(HWND dialog, HFONT font)
{
    ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
    SendDlgItemMessageW(dialog, DLG_HELP_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetDlgItemTextW(dialog, DLG_HELP_TEXT, text_decode(get_resource(RES_HELP)).c_str());
}

static INT_PTR CALLBACK cmdhelp_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG)
        cmdhelp_oninit(dialog, reinterpret_cast<HFONT>(lparam));
    else if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wparam));
    else
        return FALSE;
    return TRUE;
}

static void cmdhelp_show()
{
    HFONT font =
        CreateFontW(-HELP_FONT_HEIGHT, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, L"Consolas");
    const scopeguard_t delete_font([&] { DeleteObject(font); });
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(DLG_HELP), nullptr, cmdhelp_dlgproc,
                    reinterpret_cast<LPARAM>(font));
}

static void installedid_startlist()
{
    CreateDirectoryW(path_parent(installedid.file).c_str(), nullptr);
    DeleteFileW(installedid.file.c_str());
}

static void installedid_check()
{
    buffer_t list;
    if (!file_read(installedid.file, &list)) {
        log_err("Failed to open '%ws'\n", installedid.file.c_str());
        return;
    }
    // Every line contains the empty text, but no driver was installed for it.
    if (!installedid.hwid.empty() &&
        text_decode(buffer_bytes(&list)).find(installedid.hwid) != std::wstring::npos)
        exitcode = EXITCODE_FOUND;
}

void installedid_run()
{
    installedid.file = system_expand(installedid.file);
    if (installedid.help) {
        cmdhelp_show();
        runmode = RUNMODE_EXIT;
    } else if (installedid.save) {
        installedid_startlist();
    } else if (installedid.check) {
        installedid_check();
        runmode = RUNMODE_EXIT;
    }
}
