// Signs that the medium from which the program runs carries malicious software. Main thread only.
#pragma once

/// Looks at the root of the current drive and shows a warning row for each sign; none is ever taken back.
/// `changed` is the name that led to the check, or empty.
void viruscheck(const wchar_t *changed = L"");

/// From here on, every change in the root leads to another check.
void viruscheck_start();
void viruscheck_stop();
