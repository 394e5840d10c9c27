#pragma once

// The few operating-system services the program needs, without Qt, so the
// cleanup helper can use them before any Qt object exists. The Windows
// branches are compiled by the cross-compile check.

#include <filesystem>
#include <optional>
#include <string>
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

// The local wall clock as "YYYY-MM-DD HH:MM:SS".
std::string local_timestamp();

// The platform's text line terminator.
#ifdef _WIN32
inline constexpr char LINE_TERMINATOR[] = "\r\n";
#else
inline constexpr char LINE_TERMINATOR[] = "\n";
#endif

} // namespace vantrel::platform
