// The POSIX half of the platform layer, chosen by the build.

#include "platform/platform.h"
#include "platform/osenvironment.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::platform {

char **environment_entries()
{
    return environ;
}

void put_environment(const char *name, const char *value)
{
    setenv(name, value, 1);
}

std::filesystem::path executable_path()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path data_folder_base()
{
    std::filesystem::path home;
    if (const char *env = std::getenv("HOME"); env && *env)
        home = env;
    else if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir)
        home = entry->pw_dir;
    else
        home = "/";
    return home / ".local" / "share";
}

long current_pid()
{
    return long(getpid());
}

bool process_has_ended(long pid)
{
    if (pid <= 0)
        return false;
    if (kill(pid_t(pid), 0) != 0)
        return errno == ESRCH; // EPERM: it lives, under another user
    // A zombie still answers kill(); its state in /proc says it has ended.
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE *stat = std::fopen(stat_path.c_str(), "r");
    if (!stat)
        return false;
    char buffer[512] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    // "pid (name) S ...": the name may hold anything, so the state follows the last ')'.
    const std::string_view text(buffer, got);
    const std::size_t close = text.rfind(')');
    return close != std::string_view::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

std::filesystem::path temp_folder()
{
    if (const char *tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir)
        return tmpdir;
    return "/tmp";
}

bool is_owned_by_current_user(const std::filesystem::path &path)
{
    struct stat entry = {};
    return lstat(path.c_str(), &entry) == 0 && entry.st_uid == geteuid();
}

bool spawn_detached(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return false;
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = user_environment();
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    // Fork twice so the helper is adopted by init at once and never becomes a
    // zombie of a parent that goes on running. Only async-signal-safe calls
    // after fork.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null_device = open("/dev/null", O_RDWR);
        if (null_device >= 0) {
            dup2(null_device, STDIN_FILENO);
            dup2(null_device, STDOUT_FILENO);
            dup2(null_device, STDERR_FILENO);
        }
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<FolderIdentity> folder_identity(const std::filesystem::path &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat entry = {};
    const bool known = fstat(fd, &entry) == 0;
    close(fd);
    if (!known)
        return std::nullopt;
    return FolderIdentity{static_cast<unsigned long long>(entry.st_dev),
                          static_cast<unsigned long long>(entry.st_ino)};
}

std::string local_timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

} // namespace vantrel::platform
