// What the program calls itself.
#pragma once

#include "foundation/version.h"

constexpr wchar_t PRODUCT_NAME[] = L"Korvane Driver Installer";
constexpr wchar_t PRODUCT_REVISION[] = L"v0.1";

/// The day of this revision.
constexpr version_t PRODUCT_DATE = {
    .day = 26, .month = 12, .year = 2026, .ver1 = 0, .ver2 = 1, .ver3 = 0, .ver4 = 0};
