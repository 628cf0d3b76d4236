// What archiver.cpp shares with the lines that cmake/archiver.patch adds to 7-Zip.
#pragma once

#include "install/archiver.h"

// Those of the command that is running.
inline std::span<const std::wstring> archiver_arguments;
inline const archiverhooks_t *archiver_hooks;

/// The console program's `main`. No exception leaves it.
int archiver_main();
