// Links the Qt-free cleanup helper and platform layer into a Windows program,
// so the Windows branches (APPDATA, the detached spawn) at least compile and
// link on a Linux machine.
#include "app/cleanuphelper.h"
#include "platform/platform.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (vantrel::is_cleanup_command_line(argc, argv))
        return vantrel::_cleanup_temp_and_exit(argc, argv);
    std::printf("%s\n", vantrel::platform::data_folder_base().string().c_str());
    vantrel::spawn_temp_cleanup("", "");
    return 0;
}
