#include "foundation/version.h"

#include <algorithm>
#include <initializer_list>

/// The first difference that is not 0. The numbers come from files, so it may not fit an int.
static int first_difference(std::initializer_list<int64_t> differences)
{
    for (const int64_t difference : differences) {
        if (difference != 0)
            return static_cast<int>(std::clamp<int64_t>(difference, -INT32_MAX, INT32_MAX));
    }
    return 0;
}

int version_comparedate(const version_t *a, const version_t *b)
{
    return first_difference(
        {int64_t{a->year} - b->year, int64_t{a->month} - b->month, int64_t{a->day} - b->day});
}

int version_comparenum(const version_t *a, const version_t *b)
{
    return first_difference({int64_t{a->ver1} - b->ver1, int64_t{a->ver2} - b->ver2,
                             int64_t{a->ver3} - b->ver3, int64_t{a->ver4} - b->ver4});
}
