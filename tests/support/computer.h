// Made-up computers, as states and as snapshot files. Needs no test framework.
#pragma once

#include "inventory/state.h"

#include <optional>
#include <string>
#include <vector>

/// Problem numbers, for those who do not want cfgmgr32.h.
constexpr uint32_t PROBLEM_DISABLED = 22;
constexpr uint32_t PROBLEM_NODRIVER = 28;

/// An installed driver. As it stands, it scores as a default testinf_t does and is older.
struct testdriver_t {
    std::wstring matchingid = {}; ///< Empty for the device's first hardware ID.
    std::wstring provider = L"Example Devices";
    version_t version = {.day = 1, .month = 3, .year = 2010, .ver1 = 1, .ver2 = 0, .ver3 = 0, .ver4 = 0};
    std::wstring inf = L"example.inf";
    std::wstring section = L"Install";
    std::wstring sectionext = L".NT";

    // What a scan would learn from the INF.
    int32_t catalogbits = 8;
    int32_t featurescore = 0xFF;
    int32_t identifierscore = 0;
};

struct testdevice_t {
    std::wstring name = L"Example device";
    std::vector<std::wstring> hardwareids = {};
    std::vector<std::wstring> compatibleids = {};
    uint32_t problem = 0;
    std::wstring instance = {}; ///< Empty for one made from the name, which should then be unique.
    std::optional<testdriver_t> driver = {};
};

struct testcomputer_t {
    int windows = 61; ///< major * 10 + minor
    int bits = 64;
    std::wstring maker = {}; ///< Of the motherboard; empty when it was not read.
    bool battery = false;    ///< With one, and without a large monitor, the computer is a laptop.
    std::vector<monitorsize_t> monitors = {};
    std::vector<testdevice_t> devices = {};
};

/// The instance ID that the device has in a state and when it is registered.
[[nodiscard]] std::wstring testdevice_instance(const testdevice_t &device);

/// The MatchingDeviceId of the device's driver.
[[nodiscard]] std::wstring testdevice_matchingid(const testdevice_t &device);

/// The IDs as a REG_MULTI_SZ, with all of its NULs.
[[nodiscard]] std::wstring idlist_join(const std::vector<std::wstring> &ids);

/// Fills a state that state_init has just made.
void testcomputer_fill(const testcomputer_t &computer, state_t *state);

/// Writes a file for "-ls:", whatever the options in force.
[[nodiscard]] bool testcomputer_savesnapshot(const testcomputer_t &computer, const std::wstring &path);

/// A state that frees itself.
struct teststate_t : state_t {
    teststate_t() { state_init(this); }
    explicit teststate_t(const testcomputer_t &computer) : teststate_t()
    {
        testcomputer_fill(computer, this);
    }
    ~teststate_t() { state_free(this); }
    teststate_t(const teststate_t &) = delete;
    teststate_t &operator=(const teststate_t &) = delete;
};
