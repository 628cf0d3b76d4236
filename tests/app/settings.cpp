#include "app/settings.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/text.h"
#include "support/logcapture.h"
#include "support/savedoptions.h"
#include "support/workspace.h"

#include <doctest/doctest.h>
#include <windows.h>

using namespace std::string_literals;

struct settingsfixture_t {
    workspace_t workspace;
    savedoptions_t options;
    logcapture_t log;
};

TEST_CASE_FIXTURE(settingsfixture_t, "each switch adds its bits")
{
    const std::pair<std::wstring, uint32_t> cases[] = {
        {L"-reindex", 0x1},
        {L"-lzma", 0x2},
        {L"-index_hr", 0x4},
        {L"/nogui", 0x210},
        {L"-noslowsysinfo", 0x20},
        {L"-disableinstall", 0x40},
        {L"-autoinstall", 0x80},
        {L"-failsafe", 0x100},
        {L"-autoclose", 0x200},
        {L"-norestorepnt", 0x400},
        {L"-nologfile", 0x800},
        {L"-nosnapshot", 0x1000},
        {L"-nostamp", 0x2000},
        {L"-nofeaturescore", 0x4000},
        {L"-preservecfg", 0x8000},
        {L"-extractdir:x", 0x10000},
        {L"-keepunpackedindex", 0x20000},
        {L"-keeptempfiles", 0x40000},
        {L"-showdrpnames", 0x80000},
        {L"-PATH -nogui", 0x108680},
        {L"-showconsole", 0x200000},
        {L"-NOGUI -nogui2 nogui", 0},
    };
    for (const auto &test : cases) {
        CAPTURE(text_narrow(test.first));
        flags = 0x8;
        settings_parse(test.first, 0);
        CHECK(flags == (0x8 | test.second));
    }
    CHECK(drpext_dir == L"-nogui");
}

TEST_CASE_FIXTURE(settingsfixture_t, "each value lands in its variable, and is printed")
{
    SetEnvironmentVariableW(L"KFW_TEST", L"expanded");
    settings_load(
        L"kfw.exe -drp_dir: \"-index_dir:i x\" /output_dir:\"o\" -data_dir:d -log_dir:%KFW_TEST%\\l "
        L"-finish_cmd:f -finishrb_cmd:r -lang:L -theme:T -expertmode -filters:-12x -extractdir:e "
        L"-ls:s.snp -a:64 -a:32 -v:61 -failsafe -verbose:257");
    CHECK(finish_cmd + finishrb_cmd + log_dir == L"fr%KFW_TEST%\\l");
    CHECK(runmode == RUNMODE_SNAPSHOT);
    CHECK(verbose == 257);
    CHECK_FALSE(contains(logcapture_take(&log), "Unknown"));

    settings_print();
    CHECK(logcapture_take(&log) ==
          "Settings\n  drp_dir=''\n  index_dir='i x'\n  output_dir='o'\n  data_dir='d'\n"
          "  log_dir='expanded\\l'\n  extractdir='e'\n  lang=L\n  theme=T\n"
          "  expertmode=1\n  filters=-12\n  autoinstall=0\n  autoclose=0\n  failsafe=1\n"
          "  norestorepnt=0\n  disableinstall=0\n\n"
          "Virtual system system config 's.snp'\nVirtual Windows version: 32-bit\n"
          "Virtual Windows version: 6.1\n\n");

    settings_parse(L"-filters:abc -verbose:256", 0);
    CHECK(filters == 0);
    static_cast<void>(logcapture_take(&log));
    settings_print();
    CHECK(logcapture_take(&log) == "");
}

TEST_CASE_FIXTURE(settingsfixture_t, "an option inside another's value is part of that value")
{
    settings_parse(L"\"-finish_cmd:tool -log_dir:x -? -v:5\" x-lang:y", 0);
    CHECK(finish_cmd == L"tool -log_dir:x -? -v:5");
    CHECK(log_dir == L"logs");
    CHECK(curlang == L"");
    CHECK_FALSE(installedid.help);
    CHECK(contains(logcapture_take(&log), "Unknown argument 'x-lang:y'\n"));
}

TEST_CASE_FIXTURE(settingsfixture_t, "of the tests that an argument passes, the first in their order wins")
{
    const struct {
        const wchar_t *argument;
        bool help, save, check;
    } cases[] = {
        {L"-drp_dir:a-?", false, false, false},
        {L"-SAVE-installed-id:a-?.txt", false, true, false},
        {L"-HWIDInstalled:VID_1234&PID_5678-?", true, false, false},
        {L"-cfg:a-?.cfg", true, false, false},
        {L"/hwidinstalled:VID_1234&PID_5678=a.txt", false, false, true},
    };
    for (const auto &test : cases) {
        CAPTURE(text_narrow(test.argument));
        installedid = {};
        settings_parse(test.argument, 0);
        CHECK(installedid.help == test.help);
        CHECK(installedid.save == test.save);
        CHECK(installedid.check == test.check);
        CHECK_FALSE(contains(logcapture_take(&log), "Unknown"));
    }
    CHECK(drp_dir == L"a-?");
    CHECK(installedid.file == L"a.txt");
    CHECK(installedid.hwid == L"VID_1234&PID_5678");
}

TEST_CASE_FIXTURE(settingsfixture_t, "an argument that cannot be used is logged and ignored")
{
    const std::wstring too_long(4096, L'x');
    for (const std::wstring &text :
         {L"-PATH"s, L"-PATH \"\""s, L"-PATH " + too_long, L"-drp_dir:" + too_long, L"-ls:" + too_long,
          L"-extractdir:" + too_long, L"-a:16"s, L"-install one"s}) {
        CAPTURE(text_narrow(text).substr(0, 20));
        settings_parse(text, 0);
        CHECK(logcapture_take(&log).size() > ("Args:[" + text_narrow(text) + "]\n").size());
        CHECK(flags == FLAG_LZMA);
        CHECK(drp_dir == L"drivers");
        CHECK(runmode == RUNMODE_LIVE);
    }

    settings_parse(L"-install one", 0);
    settings_parse(L"", 0);
    CHECK(logcapture_take(&log) ==
          "Args:[-install one]\nUnknown argument '-install'\nUnknown argument 'one'\nArgs:[]\n");
    settings_parse(L"-drp_dir:" + too_long.substr(1), 0);
    CHECK(drp_dir.size() == 4095);
}

TEST_CASE_FIXTURE(settingsfixture_t, "one settings file is read, and the command line holds over it")
{
    write_file(L"tools\\QVR\\settings.cfg", "-lang:shipped -theme:shipped -data_dir:shipped");
    SUBCASE("the shipped one")
    {
        settings_load(L"kfw.exe -theme:typed");
        CHECK(curlang + curtheme == L"shippedtyped");
    }
    SUBCASE("the first line of the one in the current folder")
    {
        write_file(L"settings.cfg", "-theme:own -lang:own\r\n-drp_dir:second");
        settings_load(L"kfw.exe -theme:typed");
        CHECK(curlang + curtheme + data_dir + drp_dir == L"owntypedtools\\QVRdrivers");
    }
    SUBCASE("none when an option file is named, though that is missing")
    {
        settings_load(L"kfw.exe /CFG:none.txt");
        CHECK(curlang == L"");
        const std::string lines = logcapture_take(&log);
        CHECK(contains(lines, "Failed to open 'none.txt'\n"));
        CHECK_FALSE(contains(lines, "Unknown"));
    }
}

TEST_CASE_FIXTURE(settingsfixture_t,
                  "the lines of an option file are joined, less comments and requests for help")
{
    write_file(L"my options.txt",
               "-nogui\r\n  -expertmode\r\n#-failsafe\r\n;-reindex\r\n\r\n \t\r\n  # word\n"
               "-nostamp -?\n /?\n-failsafe /?\n-preservecfg\t/?\n-nosnapshot -\"?\"\n-reindex /\"\"?\n"
               "\"-lang:a b\" -v:51\n/showconsole");
    SetEnvironmentVariableW(L"KFW_TEST", L"my options");
    settings_load(L"kfw.exe -v:60 -cfg:%KFW_TEST%.txt -cfg:second.txt");
    CHECK(logcapture_take(&log).starts_with(
        "Args:[-nogui -expertmode   word \"-lang:a b\" -v:51 -showconsole ]\n"
        "Unknown argument ' '\nUnknown argument 'word'\nArgs:[kfw.exe"));
    CHECK(flags == (FLAG_LZMA | FLAG_NOGUI | FLAG_AUTOCLOSE | FLAG_SHOWCONSOLE));
    CHECK(curlang == L"a b");
    CHECK(virtual_os_version == 60);
    CHECK_FALSE(installedid.help);
}

TEST_CASE_FIXTURE(settingsfixture_t, "the settings file is one line of what the interface can change")
{
    settings_parse(L"-showconsole -showdrpnames -nofeaturescore -norestorepnt -expertmode -nogui -v:51 "
                   L"-log_dir:%TEMP%\\logs",
                   0);
    settings_save();
    CHECK(
        read_file(L"settings.cfg") ==
        R"("-drp_dir:drivers" "-index_dir:indexes\QVR" "-output_dir:indexes\QVR\txt" "-data_dir:tools\QVR" )"
        R"x("-log_dir:%TEMP%\logs" "-finish_cmd:" "-finishrb_cmd:" -filters:1190 "-lang:" "-theme:(default)" )x"
        "-expertmode -norestorepnt -nofeaturescore -showdrpnames -showconsole ");

    write_file(L"settings.cfg", "mine");
    flags |= FLAG_PRESERVECFG;
    settings_save();
    CHECK(read_file(L"settings.cfg") == "mine");
}

TEST_CASE_FIXTURE(settingsfixture_t, "the settings read back as they were written")
{
    std::wstring *const variables[] = {&drp_dir,    &index_dir,    &output_dir, &data_dir, &log_dir,
                                       &finish_cmd, &finishrb_cmd, &curlang,    &curtheme};
    for (const std::wstring &value :
         {L"D:\\"s, L"\\\\server\\a b\\\\"s, L"\"C:\\a b\\x.exe\" \"\" \\\"q\\\" -7z"s, L"caf\u00e9"s,
          L"\u0434\u0440\u4e00"s, L" 100%s # "s, L""s, std::wstring(4095, L'x')}) {
        CAPTURE(text_narrow(value).substr(0, 30));
        for (std::wstring *variable : variables)
            *variable = value;
        expertmode = true;
        settings_save();

        for (std::wstring *variable : variables)
            *variable = L"forgotten";
        expertmode = false;
        settings_load(L"kfw.exe");
        for (const std::wstring *variable : variables)
            CHECK(*variable == value);
        CHECK(expertmode);
    }
    CHECK(list_folder(L".") == std::vector{L"settings.cfg"s});
}

TEST_CASE_FIXTURE(settingsfixture_t, "a settings file that cannot be replaced keeps its content")
{
    write_file(L"settings.cfg", "mine");
    const HANDLE reader = CreateFileW(L"settings.cfg", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    settings_save();
    CloseHandle(reader);
    CHECK(read_file(L"settings.cfg") == "mine");
    CHECK(list_folder(L".") == std::vector{L"settings.cfg"s});
}
