// The POSIX half of the platform layer, chosen by the build.

#include "platform/platform.h"
#include "platform/osenvironment.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // An empty HOME counts as unset, since it would make the result a relative path. With neither
    // HOME nor a password entry the result is "/.local/share".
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
    // Zero and negative ids address process groups in kill(), so they must not reach it.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only checks that the process exists.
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
    // In "4711 (a) b) Z 1" the last ')' is at index 10 and the state at index 12; searching from
    // the front would stop at index 7 and read 'b'.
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
    // lstat() looks at a link itself; an entry that cannot be looked at counts as not owned.
    return lstat(path.c_str(), &entry) == 0 && entry.st_uid == geteuid();
}

bool spawn_detached(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return false;
    // Both pointer arrays are built before the fork, because allocating memory in the child is not
    // async-signal-safe. They point into `arguments` and `environment`, which stay alive until the
    // exec.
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
        // The child becomes the session leader, and the second fork leaves the program a mere
        // member of that session, so it cannot pick up a controlling terminal by opening one.
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null_device = open("/dev/null", O_RDWR);
        if (null_device >= 0) {
            dup2(null_device, STDIN_FILENO);
            dup2(null_device, STDOUT_FILENO);
            dup2(null_device, STDERR_FILENO);
        }
        // Comes after the dup2() calls: it also closes `null_device` itself when that is 3 or
        // higher, while the copies on 0 to 2 stay.
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), envp.data());
        // _exit() skips exit handlers and the flushing of stdio buffers, both of which are copies
        // of the parent's.
        _exit(127);
    }
    int status = 0;
    // Reaps the middle process, which exits right after its fork, so this wait is short. A signal
    // may interrupt it, hence the retry.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Builds the null-terminated array execve() takes. The pointers are borrowed: `texts` must outlive
// the result and stay unchanged.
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
        // Zero means every write end is closed. The caller tells that apart from a full value by
        // the count, so a read error simply ends the loop too.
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
    // Close-on-exec is set as the pipe is made, so a program started by another thread at the same
    // moment cannot inherit the write end and keep the reads below waiting.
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
        // A failed fork also comes this way: -1 is written as the id, and the parent turns it into
        // EAGAIN.
        if (program != 0) {
            (void)!write(report[1], &program, sizeof program);
            _exit(0);
        }
        // The write end moves to a fixed number so that everything from 4 up can be closed. This
        // precedes the redirection below, since the pipe may itself sit on 0 to 2. dup2() does not
        // carry over the close-on-exec flag, so it is set again; without it a successful exec
        // would leave the pipe open and the parent waiting.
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
    // The parent's own write end has to go first, or the read for the error would never see the
    // end of the pipe.
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t program = -1;
    int error = 0;
    SpawnResult result;
    // An id of 812 followed by the end of the pipe gives {812, 0}; 812 followed by 2 (ENOENT)
    // gives {0, 2}, as that process could not become the program.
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
    // Asks the open descriptor, not the path, so the identity is that of the very folder opened
    // even if the path changes meanwhile.
    const bool known = fstat(fd, &entry) == 0;
    close(fd);
    if (!known)
        return std::nullopt;
    return FolderIdentity{static_cast<unsigned long long>(entry.st_dev),
                          static_cast<unsigned long long>(entry.st_ino)};
}

namespace {

// What makes the entry `entry` no file of this user's, as a predicate ("is a
// folder"); empty when it is one.
std::string entry_problem(const struct stat &entry, bool folder)
{
    // Matters for replace_own_file(), which passes an lstat() result; a descriptor opened with
    // O_NOFOLLOW does not lead to a link.
    if (S_ISLNK(entry.st_mode))
        return "is a symbolic link";
    if (folder && !S_ISDIR(entry.st_mode))
        return "is not a folder";
    if (!folder && S_ISDIR(entry.st_mode))
        return "is a folder";
    if (!folder && !S_ISREG(entry.st_mode))
        return "is not a regular file";
    if (entry.st_uid != geteuid())
        return "belongs to another user";
    return {};
}

// Why open() refused, as a predicate.
std::string open_problem(int error_number, bool folder)
{
    switch (error_number) {
    case ELOOP:
        return "is a symbolic link";
    case ENOENT:
        return "does not exist";
    case ENOTDIR:
        return folder ? "is not a folder" : "lies in no folder";
    // Comes from opening a folder for writing. Opened for reading only, a folder succeeds and is
    // refused by entry_problem() instead.
    case EISDIR:
        return "is a folder";
    case ENXIO: // a named pipe without a reader, a device without its driver
    case ENODEV:
    case EWOULDBLOCK:
        return "is not a regular file";
    default:
        return "cannot be opened: " + error_clause(error_number);
    }
}

std::filesystem::path folder_of(const std::filesystem::path &path)
{
    // A bare name such as "a.csv" has no parent path; its folder is the current one.
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Writes until nothing is left, as one write() may take only part of the bytes. On false, errno
// holds the reason, which replace_own_file() reports.
bool write_whole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, so one is supplied in place of a stale value.
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(std::size_t(wrote));
    }
    return true;
}

} // namespace

std::string own_folder_refusal(const std::filesystem::path &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "it " + open_problem(errno, true);
    struct stat entry = {};
    std::string problem = fstat(fd, &entry) == 0 ? entry_problem(entry, true) : "cannot be looked at";
    close(fd);
    return problem.empty() ? problem : "it " + problem;
}

OwnFile open_own_file(const std::filesystem::path &path, OwnFileAccess access)
{
    OwnFile file;
    if (std::string folder = own_folder_refusal(folder_of(path)); !folder.empty()) {
        // Drops the leading "it" of the refusal: "it is not a folder" becomes "its folder is not a
        // folder". Every text own_folder_refusal() returns must therefore begin with "it ".
        file.refusal = "its folder" + folder.substr(2);
        return file;
    }
    // O_NOCTTY keeps a terminal device at the path from becoming this process's controlling
    // terminal before the check below refuses it.
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    flags |= access == OwnFileAccess::read ? O_RDONLY : O_RDWR | O_APPEND | O_CREAT;
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) {
        // When appending, O_CREAT makes a missing file, so ENOENT there is a real failure and is
        // reported as a refusal.
        if (errno == ENOENT && access == OwnFileAccess::read)
            file.missing = true;
        else
            file.refusal = "it " + open_problem(errno, false);
        return file;
    }
    struct stat entry = {};
    // The check is made on the descriptor handed out, so swapping the entry at the path afterwards
    // changes nothing.
    const std::string problem = fstat(fd, &entry) == 0 ? entry_problem(entry, false) : "cannot be looked at";
    if (!problem.empty()) {
        close(fd);
        file.refusal = "it " + problem;
        return file;
    }
    file.descriptor = fd;
    return file;
}

std::string replace_own_file(const std::filesystem::path &path, std::string_view bytes)
{
    if (std::string folder = own_folder_refusal(folder_of(path)); !folder.empty())
        return "its folder" + folder.substr(2);
    struct stat existing = {};
    // A missing entry is fine, as the rename then creates the name; any other failure to look
    // stops here.
    if (lstat(path.c_str(), &existing) == 0) {
        if (std::string problem = entry_problem(existing, false); !problem.empty())
            return "it " + problem;
    } else if (errno != ENOENT) {
        return "it cannot be looked at: " + error_clause(errno);
    }
    // A new name of our own beside it (mkostemp opens with O_EXCL, mode 0600).
    std::string temporary = path.string() + ".XXXXXX";
    // Replaces the six X's in place, so `temporary` holds the real name afterwards. It lies in the
    // same folder because rename() cannot cross file systems.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return "no new file can be made beside it: " + error_clause(errno);
    // The bytes are forced to the disk before the rename, so that the name does not come to stand
    // for contents still unwritten after a crash.
    const bool written = write_whole(fd, bytes) && fsync(fd) == 0;
    // Saved at once, because close() may overwrite errno.
    const int write_error = errno;
    // The descriptor is closed in every case, and the rename happens only when writing and closing
    // both succeeded. On failure the old file is untouched and the temporary one is removed.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        const int error_number = written ? errno : write_error;
        unlink(temporary.c_str());
        return "it cannot be written: " + error_clause(error_number);
    }
    return {};
}

bool write_to_file(int descriptor, std::string_view bytes)
{
    return write_whole(descriptor, bytes);
}

void close_file(int descriptor)
{
    // Accepts the -1 of an OwnFile that was not opened.
    if (descriptor >= 0)
        close(descriptor);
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
