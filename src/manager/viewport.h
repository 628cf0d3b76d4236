// What the list, the loader and the installer need of the windows: their handles, their sizes and requests
// to them. ui/ sets the handles and sizes; without windows the requests change nothing.
#pragma once

#include <windows.h>

#include <atomic>

/// Sent by the loader. wParam is the new bundle_t, lParam the one shown so far.
constexpr UINT WM_BUNDLEREADY = WM_APP + 1;
constexpr UINT WM_UPDATELANG = WM_APP + 2;
constexpr UINT WM_UPDATETHEME = WM_APP + 3;
/// Rows have new targets. Only the window's own thread may start its timer, so the others post this.
constexpr UINT WM_STARTANIMATION = WM_APP + 4;

/// The lParam of the program's own WM_DEVICECHANGE.
enum rescan_t : int {
    RESCAN_KEEP = 1,  ///< The rows keep their selection and results.
    RESCAN_FRESH = 2, ///< This and every higher value start from a clean list.
};

// Null before the windows are created and after they are destroyed.
inline std::atomic<HWND> hMain;
inline std::atomic<HWND> hField;

// For any thread. None of these waits for the window, so `sync` may be held.
void redrawfield();
void redrawmainwnd();
void viewport_animate();
void viewport_rescan(rescan_t kind);

// The rest is for the main thread.

// Client sizes; the width of the list is less the scroll bar, whether it shows or not.
inline int mainwnd_wx;
inline int mainwnd_wy;
inline int field_wx;

/// The rows need no scrolling.
inline bool field_fits;

void setscrollrange(int max);
[[nodiscard]] int getscrollpos();
void setscrollpos(int pos);

/// A theme's position or size, held to what a screen can have so that sums of them cannot overflow.
/// For any thread.
[[nodiscard]] int theme_pixels(int key);

// A negative position counts from the far edge; a negative size ends that far before it.
[[nodiscard]] int mainwnd_getx(int position);
[[nodiscard]] int mainwnd_gety(int position);
[[nodiscard]] int mainwnd_getwx(int size, int offset);
[[nodiscard]] int mainwnd_getwy(int size, int offset);
[[nodiscard]] int field_getx(int position);
[[nodiscard]] int field_getwx(int size, int offset);
