#include "ui/autoinstall.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/system.h"
#include "install/install.h"
#include "manager/selection.h"
#include "manager/viewport.h"

/// Returns how many rows the next pass would process.
static int autoinstall_select()
{
    // Who starts an installation with the reboot checkbox ticked is at the window, and makes the selection.
    // Ticking it during a cycle of -autoinstall changes only how that ends.
    const lockguard_t guard(&sync);
    if (!autoinstall_byhand)
        manager_selectall(manager_cur);
    return manager_countpending(manager_cur);
}

finishcommand_t autoinstall_finishcommand()
{
    const std::wstring &command = reboot_needed ? finishrb_cmd : finish_cmd;
    // The user's own command for a restart is how the user wants it done.
    if (reboot_needed && reboot_wanted && command.empty())
        return {system_path(L"Shutdown.exe"), L"-r -t 15"};
    if (command.empty())
        return {};
    return {system_path(L"cmd.exe"), L" /c " + command};
}

static void autoinstall_finish()
{
    flags &= ~FLAG_AUTOINSTALL;
    install_state = INSTALL_IDLE;

    const finishcommand_t command = autoinstall_finishcommand();
    if (!command.program.empty())
        run_command(command.program, command.parameters, SW_SHOW, false);
    if (flags & FLAG_AUTOCLOSE)
        PostMessageW(hMain, WM_CLOSE, 0, 0);
}

void autoinstall_step()
{
    if (!(flags & FLAG_AUTOINSTALL)) {
        install_state = INSTALL_IDLE;
        return;
    }

    const bool after_pass = install_state == INSTALL_FINISHED;
    const int pending = autoinstall_select();
    if (after_pass)
        log_con("Autoinstall rescan: %d found\n", pending);

    // A pass that does not start asks for no rescan, so nothing else would end the cycle.
    if ((after_pass && pending == 0) || !install_start(INSTALLMODE_INSTALL))
        autoinstall_finish();
}
