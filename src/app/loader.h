// The loader thread. It fills one bundle while the interface shows the other, and then hands it over.
#pragma once

#include "driverpacks/collection.h"
#include "inventory/state.h"
#include "matcher/matcher.h"

/// One complete picture of a computer and of the drivers that there are for it.
struct bundle_t {
    state_t state;
    collection_t collection;
    matcher_t matcher;
};

void bundle_init(bundle_t *bundle);
void bundle_free(bundle_t *bundle);

/// The bundle that the interface shows until the first hand-over.
constexpr int BUNDLE_FIRST_SHOWN = 1;

/// Whether the run has a main window, visible or not.
[[nodiscard]] bool loader_haswindow();

/// Starts the thread on two initialised bundles. Its first load needs no request, and always runs to its end.
void loader_start(bundle_t (&bundles)[2]);

/// Asks for a new load. One that is running is then not handed over.
void loader_request();

/// Tells the loader that `hMain` is set. Its first load waits for this, or for the shutdown, before it
/// is handed over or cancelled.
void loader_windowready();

/// Lets a load that is running finish, and waits for the thread to end.
void loader_shutdown();
