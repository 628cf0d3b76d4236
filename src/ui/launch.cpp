#include "ui/launch.h"

#include "foundation/cmdline.h"
#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "manager/viewport.h"

#include <shellapi.h>

constexpr wchar_t CATALOG_SEARCH[] = L"https://www.catalog.update.microsoft.com/v7/site/search.aspx?q=";
constexpr std::string_view URL_UNRESERVED =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

void launch_link(const link_t *link)
{
    run_command(L"open", link->address, SW_SHOW, false);
}

void launch_logs()
{
    ShellExecuteW(hMain, L"explore", log_dir_expanded.c_str(), nullptr, nullptr, SW_SHOW);
}

void launch_devicemanager()
{
    run_command(system_path(L"devmgmt.msc"), L"", SW_SHOW, false);
}

void launch_systemrestore()
{
    // A 32-bit Windows from Vista on has it here, and has no Sysnative.
    if (const std::wstring program = system_path(L"rstrui.exe"); file_exists(program)) {
        run_command(program, L"", SW_SHOW, false);
        return;
    }

    // A 64-bit Windows has the first, and XP the second.
    for (const wchar_t *command :
         {L"/c %windir%\\Sysnative\\rstrui.exe", L"/c %windir%\\system32\\Restore\\rstrui.exe"})
        run_command(system_path(L"cmd.exe"), command, SW_HIDE, false);
}

void launch_catalogsearch(std::wstring_view id)
{
    run_command(system_expand(L"%ProgramFiles%\\Internet Explorer\\iexplore.exe"),
                CATALOG_SEARCH + url_escape(id), SW_SHOW, false);
}

bool path_isinf(const std::wstring &path)
{
    return text_endswith_nocase(path, L".inf") && file_exists(path) && !folder_exists(path);
}

void launch_openinf(const std::wstring &path)
{
    if (path_isinf(path))
        run_command(path, L"", SW_SHOW, false);
}

void launch_locateinf(const std::wstring &path)
{
    // Without the quotes, Explorer would read what follows a comma in the path as another argument.
    if (path_isinf(path))
        run_command(system_path(L"..\\explorer.exe"), L"/select," + cmdline_quote(path), SW_SHOW, false);
}

std::wstring url_escape(std::wstring_view text)
{
    constexpr size_t UTF8_PER_UNIT = 3;
    std::string bytes(text.size() * UTF8_PER_UNIT, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr));

    std::wstring escaped;
    for (const char byte : bytes) {
        if (URL_UNRESERVED.find(byte) != std::string_view::npos)
            escaped += static_cast<wchar_t>(byte);
        else
            escaped += text_format(L"%%%02X", static_cast<uint8_t>(byte));
    }
    return escaped;
}
