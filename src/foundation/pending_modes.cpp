// Linked only until app/ defines these.
#include <span>
#include <string>

void specialmode_archiver(std::span<const std::wstring> /*arguments*/) {}
void specialmode_install(const std::wstring & /*hwid*/, const std::wstring & /*infpath*/) {}
void installedid_parse_save(const std::wstring & /*rest*/) {}
void installedid_parse_check(const std::wstring & /*argument*/, const std::wstring & /*rest*/) {}
void installedid_run() {}
