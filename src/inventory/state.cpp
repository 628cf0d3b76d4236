#include "inventory/state.h"

#include "foundation/options.h"

#include <string>

void state_init(state_t *state)
{
    *state = {};
    heap_init(&state->devices_heap, ID_STATE_DEVICES, &state->devices);
    heap_init(&state->drivers_heap, ID_STATE_DRIVERS, &state->drivers);
    heap_init(&state->text_heap, ID_STATE_TEXT, &state->text);
    heap_memcpy(&state->text_heap, u"", STATE_TEXT_PREFIX);
}

void state_free(state_t *state)
{
    for (const auto table : state_tables)
        heap_free(&(state->*table));
}

void state_applyemulation(state_t *state)
{
    if (const int32_t bits = virtual_arch; bits == 32 || bits == 64)
        state->architecture = bits == 64;
    if (const int32_t version = virtual_os_version) {
        state->platform.major = version / 10;
        state->platform.minor = version % 10;
    }
}

std::vector<std::wstring_view> state_getids(const state_t *state, int32_t list)
{
    std::vector<std::wstring_view> ids;
    for (const wchar_t *id = state_gettext(state, list); *id; id += ids.back().size() + 1)
        ids.emplace_back(id);
    return ids;
}

battery_t state_getbattery(const state_t *state)
{
    return state->battery ? bytes_load<battery_t>(state->text + state->battery) : battery_t{};
}

std::vector<monitorsize_t> state_getmonitors(const state_t *state)
{
    const uint8_t *at = state->text + state->monitors;
    std::vector<monitorsize_t> monitors(bytes_load<uint16_t>(at));
    at += sizeof(uint16_t);
    for (monitorsize_t &monitor : monitors) {
        monitor = bytes_load<monitorsize_t>(at);
        at += sizeof monitor;
    }
    return monitors;
}

int32_t state_adddata(state_t *state, const void *data, size_t size)
{
    const int32_t offset = heap_memcpy(&state->text_heap, data, size);
    return offset == HEAP_REFUSED ? 0 : offset;
}

int32_t state_addtext(state_t *state, std::wstring_view text)
{
    while (text.ends_with(L'\0'))
        text.remove_suffix(1);
    std::u16string units(text.begin(), text.end());
    units.append(2, u'\0');
    return state_adddata(state, units.data(), units.size() * sizeof(char16_t));
}

int32_t state_addmonitors(state_t *state, std::span<const monitorsize_t> monitors)
{
    std::vector<uint16_t> table = {static_cast<uint16_t>(monitors.size())};
    for (const monitorsize_t monitor : monitors)
        table.insert(table.end(), {monitor.height, monitor.width});
    return state_adddata(state, table.data(), table.size() * sizeof(uint16_t));
}
