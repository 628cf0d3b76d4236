// The icons of the device classes. Each is loaded once, which takes the registry and a system library.
#pragma once

#include <windows.h>

/// Null when Windows has none. Good until classicons_free.
[[nodiscard]] HICON classicons_get(const GUID &setupclass);

void classicons_free();
