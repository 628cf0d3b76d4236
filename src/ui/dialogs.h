// The tools that ask the user for a file or a folder first. Cancelling changes nothing.
// A hand-over may happen while a dialog is open, so nobody holds `sync` for these.
#pragma once

/// Shows another computer from its snapshot.
void opensnapshot();

/// Fills a folder with this program and the selected drivers. Only while the installer is idle.
void extractto();

/// Takes the drivers from another folder.
void selectdrpdir();
