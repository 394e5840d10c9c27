#pragma once

// The few operating-system services the program needs, without Qt, so the
// cleanup helper can use them before any Qt object exists. The Windows
// branches are compiled by the cross-compile check.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::platform {

// Path of the running executable; empty when it cannot be determined.
std::filesystem::path executable_path();

// The folder under which the per-user data folder lives: %APPDATA% on
// Windows (the home folder when it is unset or empty), ~/.local/share elsewhere.
std::filesystem::path data_folder_base();

// This process's id.
long current_pid();

// Whether the process `pid` (> 0) has ended; a zombie that its parent has not
// reaped yet counts as ended. False when that cannot be told.
bool process_has_ended(long pid);

// The folder temporary files go to, as the self-extracting file's stub picks
// it: $TMPDIR when set and not empty, else /tmp (the system's on Windows).
std::filesystem::path temp_folder();

// Whether the entry at `path` itself (a link not followed) belongs to the
// user this process runs as. Always true on Windows, which has no such owner.
bool is_owned_by_current_user(const std::filesystem::path &path);

// Sets the variable `name` for this process alone: the programs it starts
// get the value the user started it with (see user_environment()). For the
// start, before any thread exists.
void set_environment_for_this_run(const char *name, const char *value);

// The environment the user started the program with, as "NAME=value"
// entries: this process's own, with every variable set for this run alone
// back at the user's value (or absent, when the user had none).
std::vector<std::string> user_environment();

// Starts `arguments` (the program first) as a detached process: its own
// session (setsid) or DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP on Windows,
// standard streams on the null device, no other inherited descriptor, the
// user's environment (user_environment(); on Windows, where the run sets
// nothing for itself alone, this process's). Does not wait. Returns false
// when the process could not be started.
bool spawn_detached(const std::vector<std::string> &arguments);

// A program started by spawn_watched: its process id, or why it did not start.
struct SpawnResult
{
    long pid = 0;  // > 0 when it started
    int error = 0; // errno (GetLastError() on Windows) when it did not
};

// Starts `arguments` (the program first, a path: no search) with exactly
// `environment` ("NAME=value" entries), detached as spawn_detached does, and
// returns its id, which process_has_ended() then watches. Waits only until
// the program is executing, never for it to end; from a worker thread.
SpawnResult spawn_watched(const std::vector<std::string> &arguments, const std::vector<std::string> &environment);

// What tells one folder from another that later takes its path: device and
// inode (volume serial and file index on Windows).
struct FolderIdentity
{
    unsigned long long device = 0;
    unsigned long long node = 0;
    bool operator==(const FolderIdentity &) const = default;
};

// The identity of the folder at `path`, opened as a folder without following
// a link at its end; none when that is not a folder (a link included) or
// cannot be opened.
std::optional<FolderIdentity> folder_identity(const std::filesystem::path &path);

// How a file of the user's own is opened.
enum class OwnFileAccess {
    read,   // reading only; a missing file is not created
    append, // reading and appending, created (mode 0644 before the umask) when missing
};

// What opening a file of the user's own gave.
struct OwnFile
{
    int descriptor = -1;  // open, for the caller to close (close_file), when `refusal` is empty
    bool missing = false; // nothing is at the path (reading only)
    std::string refusal;  // why nothing was opened, as a short clause ("it is a symbolic link")
};

// Opens `path` as a regular file of this user and nothing else: a symbolic
// link at its end is not followed, a named pipe or device is never waited on
// (O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), and what was opened is checked with
// fstat: not a regular file, or one of another owner, is closed again and
// refused. The folder holding it must be a folder of this user, not a link.
OwnFile open_own_file(const std::filesystem::path &path, OwnFileAccess access);

// Why the folder at `path` is not one of this user's (a link, not a folder,
// another owner, missing); empty when it is.
std::string own_folder_refusal(const std::filesystem::path &path);

// Replaces the contents of `path` with `bytes` without ever writing through
// it: a new file in the same folder, written whole, then renamed over the
// name (a link there is replaced, never followed). Refused, like
// open_own_file, when the entry at `path` is there but not a regular file of
// this user. Returns why it failed; empty on success.
std::string replace_own_file(const std::filesystem::path &path, std::string_view bytes);

// Writes all of `bytes` to a descriptor open_own_file gave; false when any
// part could not be written.
bool write_to_file(int descriptor, std::string_view bytes);

// Closes a descriptor open_own_file gave.
void close_file(int descriptor);

// A short clause for a system error number ("the disk is full").
std::string error_clause(int error_number);

// The local wall clock as "YYYY-MM-DD HH:MM:SS".
std::string local_timestamp();

// The platform's text line terminator.
#ifdef _WIN32
inline constexpr char LINE_TERMINATOR[] = "\r\n";
#else
inline constexpr char LINE_TERMINATOR[] = "\n";
#endif

} // namespace vantrel::platform
