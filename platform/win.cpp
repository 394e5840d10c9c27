// The Windows half of the platform layer, chosen by the build; the
// cross-compile check builds it with MinGW-w64.

#include "platform/platform.h"
#include "platform/osenvironment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vantrel::platform {

char **environment_entries()
{
    // The C runtime's narrow table, which may be null in a program with a wide entry point;
    // user_environment() allows for that.
    return _environ;
}

void put_environment(const char *name, const char *value)
{
    // An empty `value` removes the variable here, whereas setenv() in the POSIX half keeps it with
    // an empty value.
    _putenv_s(name, value);
}

namespace {

std::wstring widen(const std::string &text)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered first.
    // The first call below only measures; as the length is passed explicitly, no terminator is
    // counted or written.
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
    // Backslashes alone need no quoting, as they are special only before a quote. An empty
    // argument must be quoted or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before any other character
        // they are literal and go out as counted.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

} // namespace

std::filesystem::path executable_path()
{
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    // A path that does not fit is cut and the returned length equals the buffer size, so that case
    // counts as undetermined too.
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
    // SYNCHRONIZE is the one right the wait below needs.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // Any other error, such as access denied, means it cannot be told, so the answer is false.
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    // An ended process can still be opened while someone holds a handle to it, so opening it
    // proves nothing. Its handle is signalled once it ends, and a timeout of 0 asks without
    // waiting.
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
    // The program name appears twice: as the first word of the command line, where the child
    // expects its argv[0], and on its own in `program`, so that Windows neither searches for it
    // nor guesses where a path with spaces ends.
    std::wstring command_line;
    for (const std::string &argument : arguments) {
        if (!command_line.empty())
            command_line.push_back(L' ');
        command_line += quote_argument(widen(argument));
    }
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
    // Closing the handles does not end the child; keeping them would leak two per start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

SpawnResult spawn_watched(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    if (arguments.empty())
        return {0, ERROR_INVALID_PARAMETER};
    std::wstring command_line;
    for (const std::string &argument : arguments) {
        if (!command_line.empty())
            command_line.push_back(L' ');
        command_line += quote_argument(widen(argument));
    }
    // A block of "NAME=value" entries, each ended by a null, and one more null.
    std::wstring block;
    for (const std::string &entry : environment) {
        block += widen(entry);
        block.push_back(L'\0');
    }
    // The entries "A=1" and "B=2" give nine characters: each text with its null makes four, and
    // the last null ends the block.
    block.push_back(L'\0');
    const std::wstring program = widen(arguments.front());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CREATE_UNICODE_ENVIRONMENT says that the block holds wide characters; without it Windows
    // would read it as narrow text. CreateProcessW may write to the command line, so it gets the
    // string's own buffer.
    const BOOL started = CreateProcessW(
        program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr,
        &startup, &process);
    // The error is read before any other system call can replace it.
    if (!started)
        return {0, int(GetLastError())};
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {long(process.dwProcessId), 0};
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
    // The handle is to the entry itself, so a junction shows both the directory and the reparse
    // attribute, and the second test turns it away.
    const bool folder = GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    CloseHandle(handle);
    if (!folder)
        return std::nullopt;
    // The 64-bit index comes in two halves: high 1 and low 2 give 4294967298. The cast comes
    // before the shift, which would otherwise overflow 32 bits.
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

// What makes the entry no file (or folder) of the user's, as a predicate;
// Windows has no owner to compare, and a reparse point is its link.
std::string entry_problem(DWORD attributes, bool folder)
{
    // Tested first, because a link to a folder carries the directory attribute as well and would
    // otherwise pass as a folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return "is a symbolic link";
    const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && !is_folder)
        return "is not a folder";
    if (!folder && is_folder)
        return "is a folder";
    return {};
}

std::string open_problem(DWORD error, bool folder)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "does not exist";
    // Opening a folder without FILE_FLAG_BACKUP_SEMANTICS, as open_own_file() does for its path,
    // fails with this same code, so the text for files names both causes.
    case ERROR_ACCESS_DENIED:
        return folder ? "cannot be opened: permission denied" : "cannot be opened: permission denied or a folder";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "cannot be opened: the disk is full";
    default:
        return "cannot be opened: system error " + std::to_string(error);
    }
}

std::filesystem::path folder_of(const std::filesystem::path &path)
{
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Judges what was actually opened, so a later change at the path does not matter. The type test
// refuses pipes and consoles; for a folder the attributes are enough.
std::string handle_problem(HANDLE handle, bool folder)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info))
        return "cannot be looked at";
    if (!folder && GetFileType(handle) != FILE_TYPE_DISK)
        return "is not a regular file";
    return entry_problem(info.dwFileAttributes, folder);
}

} // namespace

std::string own_folder_refusal(const std::filesystem::path &path)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. Reading attributes
    // and sharing everything keeps the check from disturbing other users of the folder.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return "it " + open_problem(GetLastError(), true);
    const std::string problem = handle_problem(handle, true);
    CloseHandle(handle);
    return problem.empty() ? problem : "it " + problem;
}

OwnFile open_own_file(const std::filesystem::path &path, OwnFileAccess access)
{
    OwnFile file;
    if (std::string folder = own_folder_refusal(folder_of(path)); !folder.empty()) {
        // Cuts the leading "it" so that the rest of the clause follows "its folder"; this relies
        // on every refusal beginning that way.
        file.refusal = "its folder" + folder.substr(2);
        return file;
    }
    const bool reading = access == OwnFileAccess::read;
    // FILE_APPEND_DATA without the right to write data makes the system put each write at the end
    // of the file.
    const DWORD rights = reading ? GENERIC_READ : GENERIC_READ | FILE_APPEND_DATA;
    // The link itself is opened, not what it points to, and then refused.
    const HANDLE handle = CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, reading ? OPEN_EXISTING : OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only reading reports a missing file this way; OPEN_ALWAYS creates it when appending, so
        // there the same codes point to a path that is not there and become a refusal.
        if (reading && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
            file.missing = true;
        else
            file.refusal = "it " + open_problem(error, false);
        return file;
    }
    if (const std::string problem = handle_problem(handle, false); !problem.empty()) {
        CloseHandle(handle);
        file.refusal = "it " + problem;
        return file;
    }
    // From here on the descriptor owns the handle and close_file() closes both; only when this
    // call fails must the handle be closed directly. _O_BINARY keeps the runtime from turning "\n"
    // into "\r\n", which would double the carriage return of LINE_TERMINATOR.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (reading ? _O_RDONLY : _O_RDWR | _O_APPEND));
    if (descriptor < 0) {
        CloseHandle(handle);
        file.refusal = "it cannot be opened";
        return file;
    }
    file.descriptor = descriptor;
    return file;
}

std::string replace_own_file(const std::filesystem::path &path, std::string_view bytes)
{
    if (std::string folder = own_folder_refusal(folder_of(path)); !folder.empty())
        return "its folder" + folder.substr(2);
    // Describes a link itself, not its target, so entry_problem() can refuse it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (std::string problem = entry_problem(attributes, false); !problem.empty())
            return "it " + problem;
    }
    std::filesystem::path temporary = path;
    // For process 1234, "log.csv" is written as "log.csv.new1234" beside it. CREATE_NEW fails if
    // that name is taken, so an existing file is not overwritten.
    temporary += L".new" + std::to_wstring(GetCurrentProcessId());
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return "no new file can be made beside it: system error " + std::to_string(GetLastError());
    DWORD wrote = 0;
    const bool written = WriteFile(handle, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size()
                         && FlushFileBuffers(handle);
    // Kept before CloseHandle can replace it; used only when writing failed.
    const DWORD error = GetLastError();
    // Has to precede the move: the handle was opened without sharing, which would block the
    // rename.
    CloseHandle(handle);
    if (!written || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD failure = written ? GetLastError() : error;
        DeleteFileW(temporary.c_str());
        return "it cannot be written: system error " + std::to_string(failure);
    }
    return {};
}

bool write_to_file(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        // _write() takes an unsigned count but returns an int, so a chunk is capped at 1 GiB,
        // whose count fits both. A text of 3 GiB takes at least three rounds.
        const unsigned chunk = unsigned(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int wrote = _write(descriptor, bytes.data(), chunk);
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(std::size_t(wrote));
    }
    return true;
}

void close_file(int descriptor)
{
    // An OwnFile that was not opened holds -1, which must not reach _close().
    if (descriptor >= 0)
        _close(descriptor);
}

std::string local_timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    // The Microsoft runtime takes the result first and the time second, the reverse of
    // localtime_r().
    localtime_s(&local, &now);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

} // namespace vantrel::platform
