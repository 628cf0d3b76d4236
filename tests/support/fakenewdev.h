// Steering the stand-in for newdev.dll. `bits` is 32 for the program's own calls and 64 for the helper's;
// the calls of each are counted from 0. For use inside a workspace_t.
#pragma once

#include "support/program.h"

#include <cstdint>
#include <string>

struct newdevanswer_t {
    bool installed = true;
    uint32_t error = 0;
    bool restart = false;
};

/// What 64-bit Windows answers a 32-bit process.
constexpr newdevanswer_t NEWDEV_IN_WOW64 = {.installed = false, .error = 0xE0000235};

/// Starts the record of calls, and puts the stand-in of each width where programs of that width look for
/// newdev.dll: in their system folder. Only the program of fakenewdev_launch and the 64-bit helper take it
/// from there; any other program gets Wine's own. A call without an answer succeeds.
void fakenewdev_begin();

void fakenewdev_answer(int bits, int call, const newdevanswer_t &answer);

/// While it is held, a call does not return.
void fakenewdev_hold(int bits, int call, bool held);

/// The hardware ID, a "|" and the INF path; empty when there was no such call.
[[nodiscard]] std::string fakenewdev_call(int bits, int call);

/// What the INF held at the time of the call.
[[nodiscard]] std::string fakenewdev_inf(int bits, int call);

/// The full path of the stand-in of that width each time that a program loaded it, one a line.
[[nodiscard]] std::string fakenewdev_loaded(int bits);

/// Starts the record, and gives a copy of kfw.exe in "program" that calls the stand-in and has "temp" for
/// its TEMP. It has a name of its own, which is how Wine tells it from the program of other tests.
[[nodiscard]] launch_t fakenewdev_launch();
