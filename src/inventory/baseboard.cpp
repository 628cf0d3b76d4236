#include "inventory/baseboard.h"

#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/text.h"

#include <windows.h>

#include <wbemidl.h>

#include <memory>

/// Holds one reference to a COM object.
template <typename interface_t>
struct comref_t {
    comref_t() = default;
    comref_t(const comref_t &) = delete;
    comref_t &operator=(const comref_t &) = delete;
    ~comref_t()
    {
        if (object)
            object->Release();
    }

    interface_t *object = nullptr;
};

using bstr_t = std::unique_ptr<OLECHAR, decltype(&SysFreeString)>;

static bstr_t bstr_make(const wchar_t *text)
{
    return {SysAllocString(text), SysFreeString};
}

static bool wmi_succeeded(HRESULT result, const char *step)
{
    if (FAILED(result))
        console_print("FAILED to %s. Error code = 0x%X\n", step, result);
    return SUCCEEDED(result);
}

/// COM takes the security settings once in a process, and the shell may have been first.
static bool wmi_initsecurity()
{
    static bool security_ready = false;
    if (!security_ready) {
        const HRESULT result = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        security_ready = result == RPC_E_TOO_LATE || wmi_succeeded(result, "initialize security");
    }
    return security_ready;
}

static bool wmi_connect(comref_t<IWbemServices> *services)
{
    comref_t<IWbemLocator> locator;
    if (!wmi_succeeded(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                        reinterpret_cast<void **>(&locator.object)),
                       "create IWbemLocator object"))
        return false;
    if (!wmi_succeeded(locator.object->ConnectServer(bstr_make(L"ROOT\\CIMV2").get(), nullptr, nullptr,
                                                     nullptr, 0, nullptr, nullptr, &services->object),
                       "connect to root\\cimv2"))
        return false;
    console_print("Connected to ROOT\\CIMV2 WMI namespace\n");
    return wmi_succeeded(CoSetProxyBlanket(services->object, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                           RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                           EOAC_NONE),
                         "set proxy blanket");
}

/// Leaves `text` alone unless the property holds a string.
static void wmi_readstring(IWbemClassObject *object, const wchar_t *property, std::wstring *text)
{
    VARIANT value;
    VariantInit(&value);
    const scopeguard_t clear_value([&] { VariantClear(&value); });
    if (SUCCEEDED(object->Get(property, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        *text = std::wstring_view(value.bstrVal).substr(0, TEXT_MAX);
}

static baseboard_t wmi_query(IWbemServices *services)
{
    baseboard_t board;
    comref_t<IEnumWbemClassObject> results;
    if (!wmi_succeeded(services->ExecQuery(
                           bstr_make(L"WQL").get(), bstr_make(L"SELECT * FROM Win32_BaseBoard").get(),
                           WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &results.object),
                       "query for baseboard"))
        return board;

    for (;;) {
        comref_t<IWbemClassObject> result;
        ULONG returned = 0;
        if (FAILED(results.object->Next(WBEM_INFINITE, 1, &result.object, &returned)) || returned == 0)
            return board;
        wmi_readstring(result.object, L"Manufacturer", &board.manufacturer);
        wmi_readstring(result.object, L"Model", &board.model);
        wmi_readstring(result.object, L"Product", &board.product);
    }
}

baseboard_t wmi_getbaseboard()
{
    if (!wmi_succeeded(CoInitializeEx(nullptr, COINIT_MULTITHREADED), "initialize COM library"))
        return {};
    const scopeguard_t uninitialize([] { CoUninitialize(); });

    comref_t<IWbemServices> services;
    if (!wmi_initsecurity() || !wmi_connect(&services))
        return {};
    return wmi_query(services.object);
}
