// How the next list comes about: the requests for a load, and the hand-over of what the loader has made.
#pragma once

#include "app/loader.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

/// For WM_BUNDLEREADY. Nothing refers to the bundle shown so far once this returns.
void handover_run(bundle_t *bundle);

/// For WM_DEVICECHANGE, from Windows or from viewport_rescan. Ignored while an installation is running.
void handover_request(WPARAM event, LPARAM data);

/// For WM_DROPFILES: one folder of drivers, or one snapshot.
void handover_drop(HDROP drop);

// These change what the loader reads, and ask for a fresh list.
void handover_usesnapshot(const std::wstring &path);
void handover_usethiscomputer();
void handover_usefolder(const std::wstring &folder); ///< Empty for the usual driverpack folder.
