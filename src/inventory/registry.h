// Reading the registry.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

struct regkeycloser_t {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using regkey_t = std::unique_ptr<std::remove_pointer_t<HKEY>, regkeycloser_t>;

/// Null on failure; `error` then says why.
inline regkey_t regkey_open(HKEY parent, const std::wstring &name, REGSAM access, LONG *error = nullptr)
{
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(parent, name.c_str(), 0, access, &key);
    if (error)
        *error = result;
    return regkey_t(result == ERROR_SUCCESS ? key : nullptr);
}
