#pragma once

// The cleanup helper of the self-extracting build. At quit the monitor starts
// a detached copy of itself in cleanup mode; that copy waits for the run to
// end, removes the run's extraction folder (retrying while it is locked) and
// logs what it did. Written without Qt: it runs before any Qt object exists.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr int CLEANUP_INITIAL_WAIT = 20; // seconds before the first attempt
inline constexpr int CLEANUP_RETRY_WAIT = 5;    // seconds between attempts
inline constexpr int CLEANUP_MAX_RETRIES = 4;   // retries after the first attempt

// Every extraction folder the packager makes starts with this name
// (scripts/package creates them); compared case-sensitively.
inline constexpr std::string_view EXTRACTION_FOLDER_PREFIX = "vantrel-sfx-";
// The word that names the packager's mode in the refusal line.
inline constexpr std::string_view SINGLE_FILE_MODE_WORD = "single-file";

inline constexpr std::string_view CLEANUP_SWITCH = "--cleanup-temp";

// True when the last component of the lexically normalised path starts with
// the extraction-folder prefix. Never consults the file system, never fails.
bool looks_like_extraction_folder(std::string_view path);

// The entry test: at least four arguments and the switch at position 1.
bool is_cleanup_command_line(int argc, const char *const *argv);

// What the helper does to the world, replaceable by tests. The shipped
// program always uses the defaults.
struct CleanupActions
{
    std::function<void(std::chrono::seconds)> sleep;
    // Removes the folder tree; false with the failure's message in `error`.
    std::function<bool(const std::filesystem::path &, std::string &error)> remove_tree;
};
CleanupActions default_cleanup_actions();

// Cleanup mode: reads pid, folder and optional log path from the command line,
// removes the folder on the documented schedule and returns 0, whatever happened.
int _cleanup_temp_and_exit(int argc, const char *const *argv,
                           const CleanupActions &actions = default_cleanup_actions());

// Starts the helper for this run's extraction folder, if there is one that
// passes the safety test. Never waits, never reports.
void spawn_temp_cleanup(const std::string &extraction_folder, const std::string &cleanup_log_path);

} // namespace vantrel
