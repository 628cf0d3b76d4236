#include "vault/vault.h"

#include "foundation/file.h"
#include "foundation/folder.h"
#include "foundation/lock.h"
#include "foundation/options.h"
#include "foundation/resourceids.h"
#include "foundation/text.h"
#include "vault/vaultload.h"

#include <atomic>

// A load is put together on the side and then takes the place of these, so no reader sees half of one.
static vault_t vault_lang;
static vault_t vault_theme;

// Held to replace `vault_lang`, and to read it from any thread but the main one.
static lock_t lang_lock;

// The numbers of `vault_theme` again, where any thread can read them without a lock.
static std::atomic<int32_t> theme_numbers[THEME_KEY_COUNT];

// The file behind each entry of a selector; empty for the built-in text alone.
static std::vector<std::wstring> lang_paths;
static std::vector<std::wstring> theme_paths;

// A dialog reads a list of NUL-divided parts in pairs, and may look one part beyond the last.
constexpr std::wstring_view TEXT_END(L"\0\0", 2);

static const wchar_t *vault_text(const vault_t *vault, int key)
{
    const bool known = key >= 0 && key < std::ssize(vault->entries);
    return known ? vault->entries[key].text.c_str() : TEXT_END.data();
}

static vault_t vault_load(keynames_t keynames, int resource, const std::vector<std::wstring> &paths,
                          int position)
{
    vault_t vault = vault_create(keynames);
    vault_loadfromres(&vault, resource);
    if (position >= 0 && position < std::ssize(paths))
        vault_loadfromfile(&vault, paths[position]);

    for (vaultentry_t &entry : vault.entries)
        entry.text += TEXT_END;
    return vault;
}

// What one file sets, with nothing of the built-in text or of another file beneath it.
static vault_t vault_peek(keynames_t keynames, const std::wstring &path)
{
    vault_t vault = vault_create(keynames);
    vault_loadfromfile(&vault, path);
    return vault;
}

static std::vector<std::wstring> vault_listfiles(std::wstring_view subfolder)
{
    const std::wstring folder = path_join(data_dir, subfolder);
    std::vector<std::wstring> paths;
    for (const folderentry_t &entry : folder_list(folder)) {
        if (!folderentry_isfolder(&entry) && text_endswith_nocase(entry.name, L".txt"))
            paths.push_back(path_join(folder, entry.name));
    }
    return paths;
}

static void lang_replace(vault_t loaded)
{
    const lockguard_t guard(&lang_lock);
    vault_lang = std::move(loaded);
}

static void theme_replace(vault_t loaded)
{
    vault_theme = std::move(loaded);
    for (int key = 0; key < THEME_KEY_COUNT; key++)
        theme_numbers[key] = vault_theme.entries.empty() ? 0 : vault_theme.entries[key].number;
}

void vault_init_all()
{
    lang_set(VAULT_BUILTIN);
    theme_set(VAULT_BUILTIN);
}

void vault_free_all()
{
    lang_replace({});
    theme_replace({});
    lang_paths.clear();
    theme_paths.clear();
}

const wchar_t *lang_text(int key)
{
    return vault_text(&vault_lang, key);
}

std::wstring lang_copy(int key)
{
    const lockguard_t guard(&lang_lock);
    return lang_text(key);
}

std::wstring lang_format(int key, int value)
{
    const std::wstring format = lang_copy(key);
    std::wstring text;
    for (std::wstring_view rest = format; !rest.empty();) {
        if (rest.starts_with(L"%d")) {
            text += text_format(L"%d", value);
            rest.remove_prefix(2);
        } else {
            text += rest.front();
            rest.remove_prefix(rest.starts_with(L"%%") ? 2 : 1);
        }
    }
    return text;
}

int32_t theme_number(int key)
{
    return key >= 0 && key < THEME_KEY_COUNT ? theme_numbers[key].load(std::memory_order_relaxed) : 0;
}

const wchar_t *theme_text(int key)
{
    return vault_text(&vault_theme, key);
}

std::vector<std::wstring> lang_enum(uint32_t locale)
{
    lang_paths = vault_listfiles(L"langs");
    if (lang_paths.empty())
        return {L"English"};

    std::vector<std::wstring> labels;
    std::wstring auto_label = L"Auto";
    std::wstring auto_path;
    for (const std::wstring &path : lang_paths) {
        const vault_t file = vault_peek(lang_keynames, path);
        labels.emplace_back(vault_text(&file, STR_LANG_NAME));

        const vaultentry_t &code = file.entries[STR_LANG_CODE];
        if (code.init && code.number == LOBYTE(locale)) {
            auto_label = text_format(L"Auto (%s)", labels.back().c_str());
            auto_path = path;
        }
    }

    labels.push_back(auto_label);
    lang_paths.push_back(auto_path);
    return labels;
}

std::vector<std::wstring> theme_enum()
{
    theme_paths = vault_listfiles(L"themes");
    if (theme_paths.empty())
        return {L"(default)"};

    std::vector<std::wstring> labels;
    for (const std::wstring &path : theme_paths) {
        const vault_t file = vault_peek(theme_keynames, path);
        labels.emplace_back(vault_text(&file, THEME_NAME));
    }
    return labels;
}

int theme_findpath(std::wstring_view text)
{
    for (int position = 0; position < std::ssize(theme_paths); position++) {
        if (text_contains_nocase(theme_paths[position], text))
            return position;
    }
    return VAULT_BUILTIN;
}

void lang_set(int position)
{
    lang_replace(vault_load(lang_keynames, RES_LANGUAGE, lang_paths, position));
}

void theme_set(int position)
{
    theme_replace(vault_load(theme_keynames, RES_THEME, theme_paths, position));
}
