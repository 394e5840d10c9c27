#pragma once

// The cleanup helper of the self-extracting build. At quit the monitor starts
// a detached copy of itself in cleanup mode; that copy waits for the run to
// end, removes the run's extraction folder (retrying while it is locked) and
// logs what it did. Written without Qt: it runs before any Qt object exists.

#include "platform/platform.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr int CLEANUP_RETRY_WAIT = 5;  // seconds between attempts
inline constexpr int CLEANUP_MAX_RETRIES = 4; // retries after the first attempt
// How often the helper looks whether the run has ended.
inline constexpr std::chrono::milliseconds CLEANUP_PARENT_POLL{100};

// Every extraction folder the packager makes starts with this name and goes
// on with letters and digits (mktemp's XXXXXXXX in the stub that
// packaging/make-single-file.sh writes); compared case-sensitively.
inline constexpr std::string_view EXTRACTION_FOLDER_PREFIX = "vantrel-sfx-";
// The word that names the packager's mode in the refusal line.
inline constexpr std::string_view SINGLE_FILE_MODE_WORD = "single-file";

inline constexpr std::string_view CLEANUP_SWITCH = "--cleanup-temp";

// True when the last component of the lexically normalised path starts with
// the extraction-folder prefix. Never consults the file system, never fails.
bool looks_like_extraction_folder(std::string_view path);

// What the helper may do with the folder it was given.
enum class FolderVerdict {
    Remove, // an extraction folder of ours: remove `canonical`
    Gone,   // would be one, but there is nothing there
    Refuse, // anything else
};
struct FolderCheck
{
    FolderVerdict verdict = FolderVerdict::Refuse;
    std::filesystem::path canonical;
    // The folder checked, told apart from one that later takes its path.
    platform::FolderIdentity identity;
};

// The safety test on the file system: `path` resolved to its canonical form
// must be a folder directly in `temp_folder`, named as the packager names its
// folders (the name `path` itself ends in, no link leading elsewhere), owned
// by the current user, and not a symbolic link.
FolderCheck check_extraction_folder(std::string_view path, const std::filesystem::path &temp_folder);

// The entry test: at least four arguments and the switch at position 1.
bool is_cleanup_command_line(int argc, const char *const *argv);

// How waiting for the run ended.
enum class ParentWait {
    Ended,   // the process has ended: its folder may go
    Running, // it still ran when the waiting was given up
    NoPid,   // the text names no process id: nothing to watch
};

// What the helper does to the world, replaceable by tests. The shipped
// program always uses the defaults.
struct CleanupActions
{
    std::function<void(std::chrono::seconds)> sleep;
    // Returns once the process with the id text `pid` has ended; NoPid at
    // once when the text is no process id.
    std::function<ParentWait(const std::string &pid)> wait_for_exit;
    // Removes the folder tree; false with the failure's message in `error`.
    std::function<bool(const std::filesystem::path &, std::string &error)> remove_tree;
};
// The shipped program waits for the run for as long as it lives, looking
// every `poll`; a test may give up after `give_up_after` (ParentWait::Running).
CleanupActions default_cleanup_actions(std::chrono::milliseconds poll = CLEANUP_PARENT_POLL,
                                       std::optional<std::chrono::milliseconds> give_up_after = std::nullopt);

// Cleanup mode: reads pid, folder and optional log path from the command line,
// refuses a folder that fails check_extraction_folder (temp folder from
// platform::temp_folder()), waits for the process to end (a folder of a run
// that has not ended, or of no process id, is never removed), removes the
// folder with retries, and returns 0, whatever happened. The log is only ever
// a regular file of this user, opened without blocking, and every control
// character in a line is written escaped, so no argument can add a line. Right before each removal
// the folder is looked at again: one gone meanwhile is logged as gone, and
// another folder now at its path is left alone.
int _cleanup_temp_and_exit(int argc, const char *const *argv,
                           const CleanupActions &actions = default_cleanup_actions());

// Starts the helper for this run's extraction folder, if there is one that
// passes check_extraction_folder. Never waits, never reports.
void spawn_temp_cleanup(const std::string &extraction_folder, const std::string &cleanup_log_path);

} // namespace vantrel
