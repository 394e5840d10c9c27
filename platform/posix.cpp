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

namespace {

std::vector<char *> pointers(const std::vector<std::string> &texts)
{
    std::vector<char *> result;
    for (const std::string &text : texts)
        result.push_back(const_cast<char *>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

// Reads exactly `size` bytes unless the other end closes first; the count read.
std::size_t read_fully(int fd, void *buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, static_cast<char *>(buffer) + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    return got;
}

} // namespace

SpawnResult spawn_watched(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    if (arguments.empty())
        return {0, EINVAL};
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);
    // The middle process reports the program's id, then the program the
    // errno of a failed exec; a successful exec closes the pipe.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return {0, errno};
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return {0, error};
    }
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        setsid();
        const pid_t program = fork();
        if (program != 0) {
            (void)!write(report[1], &program, sizeof program);
            _exit(0);
        }
        dup2(report[1], 3);
        fcntl(3, F_SETFD, FD_CLOEXEC);
        const int null_device = open("/dev/null", O_RDWR);
        if (null_device >= 0) {
            dup2(null_device, STDIN_FILENO);
            dup2(null_device, STDOUT_FILENO);
            dup2(null_device, STDERR_FILENO);
        }
        close_range(4, ~0U, 0);
        execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        (void)!write(3, &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t program = -1;
    int error = 0;
    SpawnResult result;
    if (read_fully(report[0], &program, sizeof program) != sizeof program || program < 0)
        result.error = EAGAIN;
    else if (read_fully(report[0], &error, sizeof error) == sizeof error)
        result.error = error;
    else
        result.pid = program;
    close(report[0]);
    return result;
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
