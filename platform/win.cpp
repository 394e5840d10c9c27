// The Windows half of the platform layer, chosen by the build; the
// cross-compile check builds it with MinGW-w64.

#include "platform/platform.h"
#include "platform/osenvironment.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

#include <windows.h>

namespace vantrel::platform {

char **environment_entries()
{
    return _environ;
}

void put_environment(const char *name, const char *value)
{
    _putenv_s(name, value);
}

namespace {

std::wstring widen(const std::string &text)
{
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
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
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
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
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
    block.push_back(L'\0');
    const std::wstring program = widen(arguments.front());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(
        program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr,
        &startup, &process);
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
    localtime_s(&local, &now);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

} // namespace vantrel::platform
