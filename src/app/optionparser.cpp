#include "app/optionparser.h"

#include "app/specialmodes.h"
#include "foundation/bytestring.h"
#include "foundation/cmdline.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"

#include <algorithm>
#include <span>

using arguments_t = std::span<const std::wstring>;

struct switch_option_t {
    std::wstring_view name;
    uint32_t flags;
};

constexpr switch_option_t switch_options[] = {
    {L"-norestorepnt", FLAG_NORESTOREPNT},
    {L"-nofeaturescore", FLAG_NOFEATURESCORE},
    {L"-showdrpnames", FLAG_SHOWDRPNAMES},
    {L"-preservecfg", FLAG_PRESERVECFG},
    {L"-showconsole", FLAG_SHOWCONSOLE},
    {L"-reindex", FLAG_REINDEX},
    {L"-index_hr", FLAG_INDEX_HR},
    {L"-lzma", FLAG_LZMA},
    {L"-nogui", FLAG_NOGUI | FLAG_AUTOCLOSE},
    {L"-noslowsysinfo", FLAG_NOSLOWSYSINFO},
    {L"-autoinstall", FLAG_AUTOINSTALL},
    {L"-autoclose", FLAG_AUTOCLOSE},
    {L"-nologfile", FLAG_NOLOGFILE},
    {L"-nosnapshot", FLAG_NOSNAPSHOT},
    {L"-nostamp", FLAG_NOSTAMP},
    {L"-keepunpackedindex", FLAG_KEEPUNPACKEDINDEX},
    {L"-keeptempfiles", FLAG_KEEPTEMPFILES},
    {L"-disableinstall", FLAG_DISABLEINSTALL},
    {L"-failsafe", FLAG_FAILSAFE},
};

constexpr uint32_t PATHMODE_FLAGS =
    FLAG_PATHMODE | FLAG_PRESERVECFG | FLAG_NORESTOREPNT | FLAG_AUTOCLOSE | FLAG_AUTOINSTALL;

struct value_option_t {
    std::wstring_view name;
    std::wstring *text;                      ///< Gets the value; may be null.
    void (*apply)(int32_t number) = nullptr; ///< Gets the value as a number, if there is more to do.
};

constexpr value_option_t value_options[] = {
    {L"-drp_dir:", &drp_dir},
    {L"-index_dir:", &index_dir},
    {L"-output_dir:", &output_dir},
    {L"-data_dir:", &data_dir},
    {L"-log_dir:", &log_dir},
    {L"-finish_cmd:", &finish_cmd},
    {L"-finishrb_cmd:", &finishrb_cmd},
    {L"-lang:", &curlang},
    {L"-theme:", &curtheme},
    {L"-extractdir:", &extractdir, [](int32_t) { flags |= FLAG_EXTRACTDIR; }},
    {L"-ls:", &state_file, [](int32_t) { runmode = RUNMODE_SNAPSHOT; }},
    {L"-filters:", nullptr, [](int32_t number) { filters = number; }},
    {L"-verbose:", nullptr, [](int32_t number) { verbose = number; }},
    {L"-v:", nullptr, [](int32_t number) { virtual_os_version = number; }},
};

constexpr std::wstring_view OPTION_SAVE_IDS = L"-save-installed-id";
constexpr std::wstring_view OPTION_CHECK_ID = L"-HWIDInstalled:";

std::wstring option_normalize(std::wstring argument)
{
    if (argument.starts_with(L'/'))
        argument[0] = L'-';
    return argument;
}

/// A value that was cut would name another folder or run another command.
static bool value_fits(std::wstring_view option, std::wstring_view value)
{
    if (value.size() > TEXT_MAX)
        log_err("ERROR in settings_parse(): the value of '%ws' is too long\n", option.data());
    return value.size() <= TEXT_MAX;
}

static bool option_applyvalue(std::wstring_view argument)
{
    const auto *option = std::ranges::find_if(
        value_options, [&](const value_option_t &known) { return argument.starts_with(known.name); });
    if (option == std::end(value_options))
        return false;
    const std::wstring_view value = argument.substr(option->name.size());
    if (!value_fits(option->name, value))
        return true;
    if (option->text)
        *option->text = value;
    if (option->apply)
        option->apply(strtoint(text_narrow(value)));
    return true;
}

static bool option_applyswitch(std::wstring_view argument)
{
    const auto *option = std::ranges::find(switch_options, argument, &switch_option_t::name);
    if (option != std::end(switch_options))
        flags |= option->flags;
    else if (argument == L"-expertmode")
        expertmode = true;
    else if (argument == L"-a:32")
        virtual_arch = 32;
    else if (argument == L"-a:64")
        virtual_arch = 64;
    else
        return false;
    return true;
}

static void option_applypath(arguments_t *rest)
{
    const std::wstring folder = rest->empty() ? L"" : rest->front();
    *rest = rest->subspan(rest->empty() ? 0 : 1);
    if (folder.empty()) {
        log_err("ERROR in settings_parse(): '-PATH' needs a folder\n");
    } else if (value_fits(L"-PATH", folder)) {
        drpext_dir = folder;
        flags |= PATHMODE_FLAGS;
    }
}

/// `rest` holds the arguments after this one, and loses those that the mode uses.
static bool option_applymode(const std::wstring &argument, arguments_t *rest)
{
    if (argument == L"-PATH") {
        option_applypath(rest);
    } else if (argument == L"-install" && rest->size() == 2) {
        specialmode_install(rest->front(), rest->back());
    } else if (text_startswith_nocase(argument, OPTION_SAVE_IDS)) {
        if (const std::wstring value = argument.substr(OPTION_SAVE_IDS.size());
            value_fits(OPTION_SAVE_IDS, value))
            installedid_parse_save(value);
    } else if (argument.find(OPTION_HELP) != std::wstring::npos) {
        installedid.help = true;
    } else if (text_startswith_nocase(argument, OPTION_CHECK_ID)) {
        installedid_parse_check(argument, argument.substr(OPTION_CHECK_ID.size()));
    } else {
        // The option file was read before the command line.
        return text_startswith_nocase(argument, OPTION_CFG);
    }
    return true;
}

static std::vector<std::wstring> settings_split(const std::wstring &text, size_t first)
{
    return first ? cmdline_split(text) : cmdline_splitargs(text);
}

/// The text as it stands after its leading words and the one blank that ends them.
static std::wstring settings_textafter(const std::wstring &text, size_t first, arguments_t leading)
{
    for (size_t end = 0; (end = text.find_first_of(L" \t", end + 1)) != std::wstring::npos;) {
        if (std::ranges::equal(settings_split(text.substr(0, end), first), leading))
            return text.substr(end + 1);
    }
    return {};
}

void settings_parse(const std::wstring &text, size_t first)
{
    log_con("Args:[%ws]\n", text.c_str());
    const std::vector<std::wstring> words = settings_split(text, first);
    arguments_t rest = std::span(words).subspan(std::min(first, words.size()));
    while (!rest.empty() && runmode != RUNMODE_EXIT) {
        const std::wstring argument = option_normalize(rest.front());
        rest = rest.subspan(1);
        if (argument == L"-7z")
            specialmode_archiver(settings_textafter(text, first, {words.data(), rest.data()}));
        else if (!option_applyvalue(argument) && !option_applyswitch(argument) &&
                 !option_applymode(argument, &rest))
            log_err("Unknown argument '%ws'\n", argument.c_str());
    }
}
