#include "support/savedoptions.h"

#include "foundation/log.h"
#include "foundation/options.h"

template <typename value_t>
static std::function<void()> restorer(value_t *variable)
{
    return [variable, value = *variable] { *variable = value; };
}

template <typename value_t>
static std::function<void()> restorer(std::atomic<value_t> *variable)
{
    return [variable, value = variable->load()] { *variable = value; };
}

static std::vector<std::function<void()>> restorers_of(auto *...variables)
{
    return {restorer(variables)...};
}

savedoptions_t::savedoptions_t()
    : restorers(restorers_of(&verbose, &flags, &filters, &virtual_arch, &virtual_os_version, &runmode,
                             &exitcode, &install_state, &install_mode, &install_item, &reboot_needed,
                             &reboot_wanted, &autoinstall_byhand, &drp_dir, &index_dir, &output_dir,
                             &data_dir, &log_dir, &log_dir_expanded, &extractdir, &finish_cmd, &finishrb_cmd,
                             &installedid, &curlang, &curtheme, &expertmode, &drpext_dir, &state_file))
{
}

savedoptions_t::~savedoptions_t()
{
    for (const std::function<void()> &restore : restorers)
        restore();
}
