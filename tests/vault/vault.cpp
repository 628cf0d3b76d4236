#include "vault/vault.h"

#include "foundation/resource.h"
#include "foundation/thread.h"
#include "support/workspace.h"
#include "vault/vaultload.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>

using namespace std::string_literals;
using namespace std::string_view_literals;

using labels_t = std::vector<std::wstring>;

struct vaultfixture_t {
    vaultfixture_t() { vault_init_all(); }
    ~vaultfixture_t() { vault_free_all(); }

    workspace_t workspace;
};

static void write_language(const std::wstring &name, std::string_view text)
{
    write_file(L"tools\\QVR\\langs\\" + name, text);
}

static void write_theme(const std::wstring &name, std::string_view text)
{
    write_file(L"tools\\QVR\\themes\\" + name, text);
}

static void use_language(std::string_view text)
{
    write_language(L"only.txt", text);
    lang_enum(0);
    lang_set(0);
}

TEST_CASE("the built-in texts are ASCII and set every key")
{
    for (const auto &[keynames, id] : {std::pair(lang_keynames, RES_LANGUAGE), {theme_keynames, RES_THEME}}) {
        CHECK(std::ranges::all_of(get_resource(id), [](uint8_t byte) { return byte < 0x80; }));

        vault_t vault = vault_create(keynames);
        vault_loadfromres(&vault, id);
        for (const vaultentry_t &entry : vault.entries) {
            CAPTURE(std::string(entry.name, entry.name + wcslen(entry.name)));
            CHECK(entry.init);
        }
    }
}

TEST_CASE_FIXTURE(vaultfixture_t, "the built-in values are in force from the start")
{
    CHECK(lang_copy(STR_SYSINF_WINDIR) == L"%windir%\\inf");
    CHECK(lang_format(STR_INST_EXTRACT, 42) == L"Extracting... 42% (stage 1 of 2)");
    CHECK(theme_text(BUTTON_BITMAP_CHECKED_H) == L"metallic\\checked.webp"sv);
    CHECK(theme_number(PANEL13_INSIDE_COLOR_H) == 0xC9B0B0);
    CHECK(theme_number(DRVITEM_OUTLINE_ROUND_NS_H) == 20);
    CHECK(theme_number(DRVLIST_INSIDE_COLOR) == INT32_MAX);

    // A slip in the English text, such as a lost quote, would turn the value into a number.
    for (int key = STR_SHOW_SYSINFO; key < LANG_KEY_COUNT; key++) {
        CAPTURE(key);
        CHECK(lang_copy(key).empty() == (key == STR_SHOW_SYSINFO_H));
    }
}

TEST_CASE_FIXTURE(vaultfixture_t, "a file reads the same in every encoding")
{
    const std::wstring text = L"STR_INSTALL = \"Install\u00E9\"\r\n";
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (const wchar_t c : text) {
        little += {static_cast<char>(c), '\0'};
        big += {'\0', static_cast<char>(c)};
    }

    for (const std::string &file :
         {little, big, little + "x", "\xEF\xBB\xBFSTR_INSTALL = \"Install\xC3\xA9\""s}) {
        use_language(file);
        CHECK(lang_copy(STR_INSTALL) == L"Install\u00E9");
    }
    for (const char *stub : {"", "\xFF", "\xFF\xFE", "\xEF\xBB"}) {
        use_language(stub);
        CHECK(lang_copy(STR_INSTALL) == L"Install");
    }
}

TEST_CASE_FIXTURE(vaultfixture_t, "the automatic language is the last file with the locale's code")
{
    CHECK(lang_enum(0x407) == labels_t{L"English"});

    write_language(L"a.txt", "STR_LANG_NAME = \"A\"\nSTR_LANG_CODE = 0x07\nSTR_INSTALL = \"from a\"");
    write_language(L"b.TXT", "STR_LANG_NAME = \"B\"\nSTR_LANG_CODE = 7\nSTR_THEME = \"from b\"");
    write_language(L"c.txt", "STR_INSTALL = \"neither a name nor a code\"");
    write_language(L"d.txt\\in a folder.txt", "");
    write_language(L"e.txt.bak", "STR_LANG_CODE = 7");

    CHECK(lang_enum(0x407) == labels_t{L"A", L"B", L"", L"Auto (B)"});
    CHECK(lang_copy(STR_INSTALL) == L"Install");
    lang_set(0);
    CHECK(lang_copy(STR_INSTALL) == L"from a");
    lang_set(3);
    CHECK(lang_copy(STR_INSTALL) == L"Install");
    CHECK(lang_copy(STR_THEME) == L"from b");

    CHECK(lang_enum(0x409).back() == L"Auto");
    lang_set(3);
    CHECK(lang_copy(STR_THEME) == L"Theme");
}

TEST_CASE_FIXTURE(vaultfixture_t, "a theme file overlays the built-in theme until another is set")
{
    CHECK(theme_enum() == labels_t{L"(default)"});

    write_theme(L"a.txt", "THEME_NAME = \"A\"\nPANEL_INSIDE_COLOR = 1\nMAINWND_BITMAP_FILL = hstra");
    write_theme(L"old-METALLIC.txt", "FONT_SIZE = 12");
    CHECK(theme_enum() == labels_t{L"A", L""});
    CHECK(theme_findpath(theme_text(THEME_NAME)) == 1);
    CHECK(theme_findpath(L"wooden") == VAULT_BUILTIN);

    // The second is beyond the entries, and the third has lost its file.
    REQUIRE(DeleteFileW(L"tools\\QVR\\themes\\old-METALLIC.txt"));
    for (const int other : {VAULT_BUILTIN, 2, 1}) {
        theme_set(0);
        CHECK(theme_number(PANEL_INSIDE_COLOR) == 1);
        CHECK(theme_number(PANEL1_INSIDE_COLOR) == 0xC9B0B0);
        CHECK(theme_number(MAINWND_BITMAP_FILL) == 20);

        theme_set(other);
        CHECK(theme_number(PANEL_INSIDE_COLOR) == 0xC9B0B0);
    }
}

TEST_CASE_FIXTURE(vaultfixture_t, "values of the wrong kind and keys out of range are empty")
{
    use_language("STR_INSTALL = 0x1234");
    write_theme(L"a.txt", "FONT_NAME = 0x1234\nFONT_SIZE = \"large\"");
    theme_enum();
    theme_set(0);

    for (const int key : {int{STR_INSTALL}, -1, int{LANG_KEY_COUNT}})
        CHECK(lang_text(key) == L""sv);
    for (const int key : {int{FONT_NAME}, -1, int{THEME_KEY_COUNT}})
        CHECK(theme_text(key) == L""sv);
    for (const int key : {int{FONT_SIZE}, -1, int{THEME_KEY_COUNT}})
        CHECK(theme_number(key) == 0);
}

TEST_CASE_FIXTURE(vaultfixture_t, "a translation is neither a printf format nor an unterminated list")
{
    use_language("STR_INST_EXTRACT = \"%s%n %d %5d %%d %d%\"\nSTR_OPENSNAPSHOT = \"All\\0*.*\"");
    CHECK(lang_format(STR_INST_EXTRACT, -7) == L"%s%n -7 %5d %d -7%");
    CHECK(std::wstring_view(lang_text(STR_OPENSNAPSHOT), 9) == L"All\0*.*\0\0"sv);
}

struct reader_t {
    std::atomic<bool> stop;
    std::atomic<int> reads;
    std::atomic<int> wrong;
};

static unsigned __stdcall read_until_stopped(void *argument)
{
    auto *reader = static_cast<reader_t *>(argument);
    while (!reader->stop) {
        if (lang_copy(STR_INST_OK) != L"Translated, and long enough for the heap" ||
            theme_number(DRVITEM_WY) != 50)
            reader->wrong++;
        reader->reads++;
    }
    return 0;
}

TEST_CASE_FIXTURE(vaultfixture_t, "another thread never sees a reload half done")
{
    use_language("STR_INST_OK = \"Translated, and long enough for the heap\"");
    write_theme(L"a.txt", "DRVITEM_WY = 50");
    theme_enum();
    theme_set(0);

    reader_t reader;
    const HANDLE thread = thread_start(read_until_stopped, &reader);
    CHECK(wait_until([&] { return reader.reads > 0; }));
    for (int round = 0; round < 20; round++) {
        lang_enum(0);
        lang_set(0);
        theme_set(0);
    }
    reader.stop = true;
    thread_join(thread, L"test", L"reader");
    CHECK(reader.wrong == 0);
}
