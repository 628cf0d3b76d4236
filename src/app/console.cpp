#include "app/console.h"

#include <windows.h>

static int console_show = SW_HIDE;

static void console_setshow(int show)
{
    if (HWND console = GetConsoleWindow())
        ShowWindow(console, show);
}

void console_init()
{
    DWORD owner = 0;
    GetWindowThreadProcessId(GetConsoleWindow(), &owner);
    if (owner != GetCurrentProcessId())
        console_show = SW_SHOWNOACTIVATE;
    console_setshow(console_show);
}

void console_reveal(bool reveal)
{
    console_setshow(reveal ? SW_SHOWNOACTIVATE : console_show);
}

void console_activate()
{
    console_setshow(SW_SHOWNORMAL);
}
