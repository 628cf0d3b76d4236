// Filling a vault from a built-in text or from a file.
#pragma once

#include "vault/vaulttext.h"

#include <string>

/// Parses the built-in text `id`, and logs every key that is still unassigned afterwards.
void vault_loadfromres(vault_t *vault, int id);

/// Parses a file in ANSI, or in UTF-8 or UTF-16 with a byte-order mark. An empty path does nothing; a file
/// that cannot be read is logged and changes nothing.
void vault_loadfromfile(vault_t *vault, const std::wstring &path);
