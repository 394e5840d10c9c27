/*
 * Offers one set of environment, process, folder and clock functions over two implementations,
 * Windows and POSIX with Linux's /proc, chosen at compile time. set_environment_for_this_run()
 * changes a variable and remembers what the user had; user_environment() returns the current
 * entries with those values put back. On the POSIX side spawn_detached() starts its program with
 * that list, so the run's own settings do not reach it.
 */
#include "core/platform.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vantrel::platform {

namespace {

// The values the user had for the variables this run set for itself alone;
// none for a variable the user had not set.
std::map<std::string, std::optional<std::string>> &user_values()
{
    static std::map<std::string, std::optional<std::string>> values;
    return values;
}

char **environment_entries()
{
#ifdef _WIN32
    return _environ;
#else
    return environ;
#endif
}

} // namespace

void set_environment_for_this_run(const char *name, const char *value)
{
    // Only the first call for a name records a value. A second would read back what this run had
    // set and keep that as the user's. The map has no lock and the environment is shared by the
    // whole process, so calls must not overlap with each other or with readers in other threads.
    if (!user_values().contains(name)) {
        const char *user = std::getenv(name);
        user_values().emplace(name, user ? std::optional<std::string>(user) : std::nullopt);
    }
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

std::vector<std::string> user_environment()
{
    const auto &kept = user_values();
    std::vector<std::string> entries;
    for (char **entry = environment_entries(); entry && *entry; ++entry) {
        const std::string_view text(*entry);
        // Remembered names are skipped whatever they hold now. The loop below adds them back with
        // the user's value; one the user had not set stays out.
        if (!kept.contains(std::string(text.substr(0, text.find('=')))))
            entries.emplace_back(text);
    }
    for (const auto &[name, value] : kept) {
        if (value)
            entries.push_back(name + '=' + *value);
    }
    return entries;
}

#ifdef _WIN32

namespace {

std::wstring widen(const std::string &text)
{
    // The API treats a length of 0 as an error, so empty text returns early. With an explicit
    // length no terminator is counted, and the result has exactly the converted size.
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// Quotes one argument the way CommandLineToArgvW reads it back.
std::wstring quote_argument(const std::wstring &argument)
{
    // An empty argument must still be quoted, or it would vanish from the command line and shift
    // the ones after it.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. There n of them become 2n + 1, read
        // back as n backslashes and a literal quote: one backslash before a quote is written as
        // three.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote comes next, so trailing backslashes are doubled; otherwise the last one
    // would escape it and the argument would run on into the next.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

} // namespace

std::filesystem::path executable_path()
{
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    // A result as long as the buffer means the path was cut, and a cut path is not returned.
    if (length == 0 || length >= buffer.size())
        return {};
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

std::filesystem::path data_folder_base()
{
    if (const wchar_t *appdata = _wgetenv(L"APPDATA"); appdata && *appdata)
        return std::filesystem::path(appdata);
    if (const wchar_t *profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return std::filesystem::path(profile);
    return std::filesystem::current_path();
}

long current_pid()
{
    return long(GetCurrentProcessId());
}

bool process_has_ended(long pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // A process that exists but may not be opened fails with another error and counts as still
    // running.
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    // The zero timeout makes this a poll: a process handle is signalled once its process has
    // ended.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::filesystem::path temp_folder()
{
    std::error_code error;
    auto path = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path() : path;
}

bool is_owned_by_current_user(const std::filesystem::path &)
{
    return true;
}

bool spawn_detached(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return false;
    // Kept in a mutable string because CreateProcessW may write into the command line it is given.
    std::wstring command_line;
    for (const std::string &argument : arguments) {
        if (!command_line.empty())
            command_line.push_back(L' ');
        command_line += quote_argument(widen(argument));
    }
    // The program is passed by itself as well, so there is no search along PATH: the first
    // argument has to be a path to the executable.
    const std::wstring program = widen(arguments.front());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // No inherited handles: with DETACHED_PROCESS the child has no console and
    // its standard streams are the null device.
    const BOOL started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                                        &startup, &process);
    if (!started)
        return false;
    // Closing the handles gives up this process's hold on them and does not end the child.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::optional<FolderIdentity> folder_identity(const std::filesystem::path &path)
{
    // Opened as the entry itself: a junction or link is not looked through.
    const HANDLE handle = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    // The attributes come from the open handle, so the folder test and the identity describe the
    // same object even if the path is renamed meanwhile.
    const bool folder = GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    CloseHandle(handle);
    if (!folder)
        return std::nullopt;
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::string local_timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    // The Microsoft localtime_s takes the result first, the reverse of localtime_r in the other
    // branch.
    localtime_s(&local, &now);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

#else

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
    // kill() takes zero and negative numbers as process groups, so they must not reach it.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing; it only asks whether the process exists.
    if (kill(pid_t(pid), 0) != 0)
        return errno == ESRCH; // EPERM: it lives, under another user
    // A zombie still answers kill(); its state in /proc says it has ended.
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE *stat = std::fopen(stat_path.c_str(), "r");
    // With no state to read the answer is false: doubt counts as still running.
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
    // lstat() looks at a link itself, not its target, and a missing entry gives false.
    return lstat(path.c_str(), &entry) == 0 && entry.st_uid == geteuid();
}

bool spawn_detached(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return false;
    std::vector<char *> argv;
    // These pointers borrow from `arguments`, as those in `envp` do from `environment`, so both
    // must stay unchanged until execve(). The arrays are built before fork() because allocating
    // memory in the child is not async-signal-safe.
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
        // The new session leaves the caller's terminal. The second fork then gives a process that
        // is not the session leader and so cannot pick up a controlling terminal.
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null_device = open("/dev/null", O_RDWR);
        if (null_device >= 0) {
            dup2(null_device, STDIN_FILENO);
            dup2(null_device, STDOUT_FILENO);
            dup2(null_device, STDERR_FILENO);
        }
        // Closes the other inherited descriptors, so the helper does not hold the caller's files
        // or sockets open. It has to follow the dup2 calls, which still need `null_device`.
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    // This waits only for the first child, which exits right after its own fork. A signal may
    // interrupt the wait, so EINTR tries again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // True means the first child exited normally with 0. It does not tell whether execve() worked:
    // that failure ends the helper with 127, which is not collected here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<FolderIdentity> folder_identity(const std::filesystem::path &path)
{
    // O_NOFOLLOW refuses a link as the last part of the path and O_DIRECTORY refuses what is not a
    // folder. fstat() then asks the open descriptor, so a later change of the path cannot mix two
    // objects.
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

#endif

} // namespace vantrel::platform
