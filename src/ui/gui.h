// The interface.
#pragma once

/// Opens the main window, hidden under FLAG_NOGUI, and returns when it is gone.
void gui(int show);
