// What a row of the list says, and in which style. The caller holds `sync`.
#pragma once

#include "manager/manager.h"
#include "ui/boxes.h"

#include <string>

struct rowtext_t {
    std::wstring line1;
    std::wstring line2;
};

/// The row's box while the mouse is not over it.
[[nodiscard]] boxid_t drvitem_getbox(const manager_t *manager, int32_t index);

[[nodiscard]] rowtext_t drvitem_gettext(const manager_t *manager, int32_t index);

/// The candidate's archive, with its folder below the driverpack folder.
[[nodiscard]] std::wstring drvitem_getpacklabel(const manager_t *manager, const hwidmatch_t *candidate);
