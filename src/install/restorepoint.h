// The System Restore point that a run may begin with.
#pragma once

/// When the restore-point row is checked: creates the point, shows the outcome in the row and unchecks it.
/// A failure does not stop the run. Takes long, so `sync` must not be held.
void restorepoint_create();
