#include "ui/classicons.h"

#include <setupapi.h>

#include <vector>

struct classicon_t {
    GUID setupclass;
    HICON icon;
};

static std::vector<classicon_t> class_icons;

HICON classicons_get(const GUID &setupclass)
{
    for (const classicon_t &known : class_icons) {
        if (known.setupclass == setupclass)
            return known.icon;
    }

    HICON icon = nullptr;
    if (!SetupDiLoadClassIcon(&setupclass, &icon, nullptr))
        icon = nullptr;
    class_icons.push_back({setupclass, icon});
    return icon;
}

void classicons_free()
{
    for (const classicon_t &known : class_icons) {
        if (known.icon)
            DestroyIcon(known.icon);
    }
    class_icons.clear();
}
