#include "ui/animation.h"

#include "manager/layout.h"
#include "manager/viewport.h"
#include "ui/rowdraw.h"

#include <algorithm>

constexpr UINT_PTR ANIMATION_TIMER = 1;
constexpr UINT FRAME_MS = 16;
constexpr UINT TIMER_OFF = 0;

static UINT timer_period = TIMER_OFF;

static void timer_set(HWND hwnd, UINT period)
{
    // Setting a timer again puts its next tick off, for ever if layouts follow each other quickly.
    if (period == timer_period)
        return;

    timer_period = period;
    if (period == TIMER_OFF)
        KillTimer(hwnd, ANIMATION_TIMER);
    else
        SetTimer(hwnd, ANIMATION_TIMER, period, nullptr);
}

void animation_start(HWND hwnd)
{
    timer_set(hwnd, FRAME_MS);
}

void animation_step(HWND hwnd)
{
    const lockguard_t guard(&sync);
    const bool moving = std::ranges::any_of(manager_rows(manager_cur),
                                            [](const drvitem_t &row) { return row.curpos != row.targetpos; });
    const bool goes_on = manager_animate(manager_cur, GetTickCount());
    timer_set(hwnd, !goes_on ? TIMER_OFF : moving ? FRAME_MS : BLINK_MS);

    // Also after the last step: a layout may have changed rows without moving any.
    redrawfield();
}

void animation_stop(HWND hwnd)
{
    timer_set(hwnd, TIMER_OFF);
}
