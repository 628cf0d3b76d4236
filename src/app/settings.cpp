#include "app/settings.h"

#include "foundation/cmdline.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <algorithm>
#include <optional>
#include <vector>

constexpr wchar_t SETTINGS_FILE[] = L"settings.cfg";
constexpr wchar_t SHIPPED_SETTINGS_FILE[] = L"tools\\QVR\\settings.cfg";

/// The lines of a text file without their ends, at least one; nothing when it cannot be read.
static std::optional<std::vector<std::wstring>> file_readlines(const std::wstring &path)
{
    buffer_t content;
    if (!file_read(path, &content))
        return std::nullopt;
    std::vector<std::wstring> lines(1);
    for (const wchar_t c : text_decode(buffer_bytes(&content))) {
        if (c == L'\n')
            lines.emplace_back();
        else if (c != L'\r')
            lines.back() += c;
    }
    return lines;
}

static std::optional<std::wstring> cfg_find(const std::wstring &commandline)
{
    const std::vector<std::wstring> words = cmdline_split(commandline);
    for (size_t i = 1; i < words.size(); i++) {
        if (text_startswith_nocase(option_normalize(words[i]), OPTION_CFG))
            return words[i].substr(OPTION_CFG.size());
    }
    return std::nullopt;
}

/// Whether the line would open the help window, which would end every run that uses the file: the parser
/// takes any word's leading "/" for "-", and quotes vanish from within a word.
static bool cfg_askshelp(std::wstring line)
{
    std::erase(line, L'"');
    std::ranges::replace(line, L'/', L'-');
    return line.find(OPTION_HELP) != std::wstring::npos;
}

/// The options of an option file, joined into one text.
static std::wstring cfg_load(const std::wstring &name)
{
    const std::wstring path = system_expand(name);
    const auto lines = file_readlines(path);
    if (!lines) {
        log_err("Failed to open '%ws'\n", path.c_str());
        return {};
    }
    std::wstring text;
    for (const std::wstring &line : *lines) {
        const size_t start = line.find_first_not_of(L" \t\v\f");
        if (start == std::wstring::npos || line.starts_with(L'#') || line.starts_with(L';'))
            continue;
        if (const std::wstring options = option_normalize(line.substr(start)); !cfg_askshelp(options))
            text.append(options).append(1, L' ');
    }
    return text;
}

static void settings_loadfile()
{
    for (const wchar_t *path : {SETTINGS_FILE, SHIPPED_SETTINGS_FILE}) {
        if (const auto lines = file_readlines(path)) {
            settings_parse(lines->front(), 0);
            return;
        }
    }
}

void settings_load(const std::wstring &commandline)
{
    if (const std::optional<std::wstring> name = cfg_find(commandline))
        settings_parse(cfg_load(*name), 0);
    else
        settings_loadfile();
    settings_parse(commandline, 1);
    log_dir_expanded = system_expand(log_dir);
}

static std::wstring settings_getline()
{
    std::wstring line;
    const auto add_value = [&](const wchar_t *option, const std::wstring &value) {
        line.append(cmdline_quote(option + value)).append(1, L' ');
    };
    const auto add_switch = [&](const wchar_t *option, bool set) {
        if (set)
            line.append(option).append(1, L' ');
    };

    add_value(L"-drp_dir:", drp_dir);
    add_value(L"-index_dir:", index_dir);
    add_value(L"-output_dir:", output_dir);
    add_value(L"-data_dir:", data_dir);
    add_value(L"-log_dir:", log_dir);
    add_value(L"-finish_cmd:", finish_cmd);
    add_value(L"-finishrb_cmd:", finishrb_cmd);
    line += text_format(L"-filters:%d ", filters.load());
    add_value(L"-lang:", curlang);
    add_value(L"-theme:", curtheme);
    add_switch(L"-expertmode", expertmode);
    add_switch(L"-norestorepnt", flags & FLAG_NORESTOREPNT);
    add_switch(L"-nofeaturescore", flags & FLAG_NOFEATURESCORE);
    add_switch(L"-showdrpnames", flags & FLAG_SHOWDRPNAMES);
    add_switch(L"-showconsole", flags & FLAG_SHOWCONSOLE);

    // The name of a language or theme can hold a line break, and only the first line is read back.
    std::ranges::replace(line, L'\n', L' ');
    return line;
}

void settings_save()
{
    if (flags & FLAG_PRESERVECFG)
        return;
    if (!canwrite(SETTINGS_FILE))
        log_err("ERROR in settings_save(): Write-protected,'settings.cfg'\n");
    else if (!file_replace(SETTINGS_FILE, {bytes_fromtext(text_encode(settings_getline()))}))
        log_err("ERROR in settings_save(): failed to write 'settings.cfg' (%ws)\n", errno_str());
}

static void settings_printemulation()
{
    if (!state_file.empty() && runmode != RUNMODE_LIVE)
        log_con("Virtual system system config '%ws'\n", state_file.c_str());
    if (const int32_t bits = virtual_arch)
        log_con("Virtual Windows version: %d-bit\n", bits);
    if (const int32_t version = virtual_os_version)
        log_con("Virtual Windows version: %d.%d\n", version / 10, version % 10);
}

void settings_print()
{
    if (!(verbose & LOG_VERBOSE_ARGS))
        return;
    const auto is_set = [](uint32_t flag) { return (flags & flag) != 0; };
    log_con("Settings\n");
    log_con("  drp_dir='%ws'\n", drp_dir.c_str());
    log_con("  index_dir='%ws'\n", index_dir.c_str());
    log_con("  output_dir='%ws'\n", output_dir.c_str());
    log_con("  data_dir='%ws'\n", data_dir.c_str());
    log_con("  log_dir='%ws'\n", log_dir_expanded.c_str());
    log_con("  extractdir='%ws'\n", extractdir.c_str());
    log_con("  lang=%ws\n", curlang.c_str());
    log_con("  theme=%ws\n", curtheme.c_str());
    log_con("  expertmode=%d\n", expertmode);
    log_con("  filters=%d\n", filters.load());
    log_con("  autoinstall=%d\n", is_set(FLAG_AUTOINSTALL));
    log_con("  autoclose=%d\n", is_set(FLAG_AUTOCLOSE));
    log_con("  failsafe=%d\n", is_set(FLAG_FAILSAFE));
    log_con("  norestorepnt=%d\n", is_set(FLAG_NORESTOREPNT));
    log_con("  disableinstall=%d\n", is_set(FLAG_DISABLEINSTALL));
    log("\n");
    settings_printemulation();
    log("\n");
}
