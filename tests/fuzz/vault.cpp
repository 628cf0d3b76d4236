// The text of a theme or language file.

#include "fuzz/checks.h"
#include "vault/vaulttext.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const vault_t unassigned = vault_create(theme_keynames);
    static vault_t vault = unassigned;
    vault.entries = unassigned.entries;

    // The format is all ASCII, so a byte for each character reaches every rule. A vector ends where its
    // content does, without a terminator that would hide a read past the end.
    const std::vector<wchar_t> text(data, data + size);
    vault_parse(&vault, {text.data(), text.size()});

    bool sound = true;
    for (const vaultentry_t &entry : vault.entries)
        sound &=
            entry.text.empty() || (entry.init && entry.number == 0 && entry.text.size() <= VAULT_TEXT_LIMIT);
    fuzz_require(sound, "a value is a number or a text within the limit");
    return 0;
}
