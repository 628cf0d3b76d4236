#include "vault/vaultload.h"

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/resource.h"
#include "foundation/text.h"

#include <optional>

// Every .txt file in the folders is parsed, whatever it is. A complete theme has about 50 KB.
constexpr size_t VAULT_FILE_LIMIT = 4 << 20;

static std::optional<std::wstring> loadfile(const std::wstring &path)
{
    buffer_t content;
    if (!file_read(path, &content)) {
        log_err("ERROR in loadfile(): failed _wfopen(%ws)\n", path.c_str());
        return std::nullopt;
    }
    if (content.size > VAULT_FILE_LIMIT) {
        log_err("ERROR in loadfile(): '%ws' is too large\n", path.c_str());
        return std::nullopt;
    }
    return text_decode(buffer_bytes(&content));
}

void vault_loadfromres(vault_t *vault, int id)
{
    const bytes_t ascii = get_resource(id);
    vault_parse(vault, std::wstring(ascii.begin(), ascii.end()));

    for (const vaultentry_t &entry : vault->entries) {
        if (!entry.init)
            log_err("ERROR in vault_loadfromres: not initialized '%ws'\n", entry.name);
    }
}

void vault_loadfromfile(vault_t *vault, const std::wstring &path)
{
    if (path.empty())
        return;

    if (const std::optional<std::wstring> text = loadfile(path))
        vault_parse(vault, *text);
    else
        log_err("ERROR in vault_loadfromfile(): failed to load '%ws'\n", path.c_str());
}
