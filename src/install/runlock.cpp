#include "install/runlock.h"

#include "foundation/guard.h"
#include "foundation/log.h"
#include "foundation/system.h"

#include <utility>
#include <vector>

/// Windows without Terminal Services takes the name as it stands.
constexpr wchar_t LOCK_NAME[] = L"Global\\Korvane Driver Installer extraction";
constexpr DWORD LOCK_POLL_MS = 200;

/// What a run needs of the mutex: to wait for it and to release it.
constexpr DWORD LOCK_RIGHTS = SYNCHRONIZE | MUTEX_MODIFY_STATE;

/// How often the mutex is looked for anew, should it go between creating and opening it.
constexpr int LOCK_TRIES = 3;

/// The mutex, which runs for every account may take: an administrator's run and a standard user's wait for
/// each other, where the rights that the creator's account gives would keep the other one out. Whoever
/// could hold it could as well have made it first.
static HANDLE runlock_open()
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return nullptr;
    const scopeguard_t free_sid([&] { FreeSid(everyone); });
    const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone);
    std::vector<uint8_t> acl(acl_size);
    auto *list = reinterpret_cast<ACL *>(acl.data());
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    const bool described = InitializeAcl(list, acl_size, ACL_REVISION) &&
                           AddAccessAllowedAce(list, ACL_REVISION, LOCK_RIGHTS, everyone) &&
                           InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                           SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
    for (int tries = 0; tries < LOCK_TRIES; tries++) {
        if (HANDLE mutex = CreateMutexW(described ? &attributes : nullptr, FALSE, LOCK_NAME))
            return mutex;
        // One that exists is opened with all rights, which only its creator has.
        if (GetLastError() != ERROR_ACCESS_DENIED)
            return nullptr;
        if (HANDLE mutex = OpenMutexW(LOCK_RIGHTS, FALSE, LOCK_NAME))
            return mutex;
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return nullptr;
    }
    return nullptr;
}

uint32_t runlock_take(HANDLE *lock, const std::function<bool()> &wanted)
{
    HANDLE mutex = runlock_open();
    if (!mutex) {
        const DWORD error = GetLastError();
        print_error(error, L"CreateMutexW");
        return error;
    }
    for (bool told = false;; told = true) {
        const DWORD waited = WaitForSingleObject(mutex, LOCK_POLL_MS);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            if (told)
                log_con("The other run has ended\n");
            *lock = mutex;
            return ERROR_SUCCESS;
        }
        if (waited != WAIT_TIMEOUT) {
            const DWORD error = GetLastError();
            print_error(error, L"WaitForSingleObject");
            CloseHandle(mutex);
            return error;
        }
        if (!told)
            log_con("Waiting for another run of the program to finish installing or extracting drivers\n");
        if (wanted && !wanted()) {
            log_con("Stopped waiting for the other run\n");
            CloseHandle(mutex);
            return ERROR_CANCELLED;
        }
    }
}

void runlock_release(HANDLE *lock)
{
    if (!*lock)
        return;
    ReleaseMutex(*lock);
    closehandle_log(std::exchange(*lock, nullptr), L"runlock_release", L"lock");
}
