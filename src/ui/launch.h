// The programs and pages that are opened for the user. The shell may wait, so nobody holds `sync` for these.
#pragma once

#include <string>
#include <string_view>

struct link_t {
    const wchar_t *label;
    const wchar_t *address;
};

inline constexpr link_t links[] = {
    {L"Microsoft Update Catalog", L"https://www.catalog.update.microsoft.com/"},
    {L"PCI ID database", L"https://pci-ids.ucw.cz/"},
    {L"USB ID database", L"http://www.linux-usb.org/usb-ids.html"},
    {L"7-Zip", L"https://www.7-zip.org/"},
    {L"WebP", L"https://developers.google.com/speed/webp"},
};

void launch_link(const link_t *link);
void launch_logs();
void launch_devicemanager();
void launch_systemrestore();

/// Searches the Microsoft Update Catalog for a hardware or compatible ID.
void launch_catalogsearch(std::wstring_view id);

/// Whether the path names an existing ".inf" file.
[[nodiscard]] bool path_isinf(const std::wstring &path);

// These do nothing with any other path: a snapshot can name any program as a driver's INF.
void launch_openinf(const std::wstring &path);
void launch_locateinf(const std::wstring &path);

/// Percent-encodes the UTF-8 bytes of everything but ASCII letters, digits and "-._~".
[[nodiscard]] std::wstring url_escape(std::wstring_view text);
