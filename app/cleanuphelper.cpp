#include "app/cleanuphelper.h"

#include "platform/platform.h"

#include <charconv>
#include <cstdio>
#include <thread>
#include <vector>

namespace vantrel {

namespace {

bool is_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The last component after collapsing separators and resolving "." and "..";
// empty when nothing is left (a root, an empty path, or only "..").
std::string last_normalised_component(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !is_separator(path[i]))
            continue;
        const std::string_view part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty() || parts.back() == "..")
        return {};
    return std::string(parts.back());
}

class CleanupLog
{
public:
    explicit CleanupLog(std::string path) : m_path(std::move(path)) {}

    // One line, file opened and closed for it; a failure loses the line.
    void write(const std::string &message) const
    {
        if (m_path.empty())
            return;
        const std::string line = "[" + platform::local_timestamp() + "] " + message + platform::LINE_TERMINATOR;
        // Binary mode: the terminator is already the platform's own.
        std::FILE *file = std::fopen(m_path.c_str(), "ab");
        if (!file)
            return;
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }

private:
    std::string m_path;
};

bool remove_folder_tree(const std::filesystem::path &folder, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (status.type() == fs::file_type::not_found)
        return true; // nothing to remove
    if (ec) {
        error = ec.message();
        return false;
    }
    if (fs::is_symlink(status)) {
        // A link named like an extraction folder goes; what it points to stays.
        fs::remove(folder, ec);
    } else if (fs::is_directory(status)) {
        fs::remove_all(folder, ec);
    } else {
        return true; // not a folder: nothing to remove
    }
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

// The name mktemp gives: the prefix, then letters and digits only.
bool is_extraction_folder_name(std::string_view name)
{
    if (name.size() <= EXTRACTION_FOLDER_PREFIX.size()
        || name.substr(0, EXTRACTION_FOLDER_PREFIX.size()) != EXTRACTION_FOLDER_PREFIX)
        return false;
    for (const char c : name.substr(EXTRACTION_FOLDER_PREFIX.size())) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric)
            return false;
    }
    return true;
}

// `path` without trailing separators, so that looking at it does not look
// through a symbolic link at its end.
std::filesystem::path without_trailing_separators(std::string_view path)
{
    while (path.size() > 1 && is_separator(path.back()))
        path.remove_suffix(1);
    return std::filesystem::path(std::string(path));
}

void wait_for_process_exit(const std::string &pid_text, std::chrono::seconds bound)
{
    long pid = 0;
    const char *const end = pid_text.data() + pid_text.size();
    const auto [stop, error] = std::from_chars(pid_text.data(), end, pid);
    if (error != std::errc() || stop != end || pid <= 0) {
        std::this_thread::sleep_for(bound); // nothing to watch: give it the whole time
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!platform::process_has_ended(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(CLEANUP_PARENT_POLL_MS));
}

enum class Recheck { Same, Gone, Other };

Recheck still_the_folder_checked(const FolderCheck &check)
{
    if (check.verdict != FolderVerdict::Remove)
        return Recheck::Gone;
    std::error_code ec;
    if (std::filesystem::symlink_status(check.canonical, ec).type() == std::filesystem::file_type::not_found)
        return Recheck::Gone;
    const std::optional<platform::FolderIdentity> identity = platform::folder_identity(check.canonical);
    return identity && *identity == check.identity ? Recheck::Same : Recheck::Other;
}

} // namespace

FolderCheck check_extraction_folder(std::string_view path, const std::filesystem::path &temp_folder)
{
    namespace fs = std::filesystem;
    const std::string name = last_normalised_component(path);
    if (!looks_like_extraction_folder(path) || !is_extraction_folder_name(name))
        return {};
    std::error_code ec;
    const fs::path temp = fs::canonical(temp_folder, ec);
    if (ec || temp.empty())
        return {};
    const fs::path entry = without_trailing_separators(path);
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (status.type() == fs::file_type::not_found) {
        // Nothing to remove, as long as it would have been ours.
        const fs::path parent = fs::canonical(fs::absolute(entry, ec).parent_path(), ec);
        if (!ec && parent == temp)
            return {FolderVerdict::Gone, {}, {}};
        return {};
    }
    if (ec || fs::is_symlink(status) || !fs::is_directory(status))
        return {};
    // Resolved, the path must still end in the name it was given: a ".."
    // after a link, or a link on the way, leads somewhere else.
    const fs::path canonical = fs::canonical(entry, ec);
    if (ec || canonical.parent_path() != temp || canonical.filename() != fs::path(name)
        || !platform::is_owned_by_current_user(canonical))
        return {};
    const std::optional<platform::FolderIdentity> identity = platform::folder_identity(canonical);
    if (!identity)
        return {};
    return {FolderVerdict::Remove, canonical, *identity};
}

bool looks_like_extraction_folder(std::string_view path)
{
    const std::string last = last_normalised_component(path);
    return !last.empty() && last.compare(0, EXTRACTION_FOLDER_PREFIX.size(), EXTRACTION_FOLDER_PREFIX) == 0;
}

bool is_cleanup_command_line(int argc, const char *const *argv)
{
    return argc >= 4 && argv[1] && std::string_view(argv[1]) == CLEANUP_SWITCH;
}

CleanupActions default_cleanup_actions()
{
    return {[](std::chrono::seconds wait) { std::this_thread::sleep_for(wait); }, wait_for_process_exit,
            remove_folder_tree};
}

int _cleanup_temp_and_exit(int argc, const char *const *argv, const CleanupActions &actions)
{
    if (argc < 4)
        return 0;
    const std::string pid = argv[2];
    const std::string folder = argv[3];
    const CleanupLog log(argc > 4 && argv[4] ? argv[4] : "");

    const FolderCheck check = check_extraction_folder(folder, platform::temp_folder());
    if (check.verdict == FolderVerdict::Refuse) {
        log.write("Refusing to delete - doesn't look like a " + std::string(SINGLE_FILE_MODE_WORD)
                  + " temp folder: " + folder);
        return 0;
    }
    log.write("Cleanup helper started (parent pid " + pid + ") -> " + folder);
    actions.wait_for_exit(pid, std::chrono::seconds(CLEANUP_INITIAL_WAIT));

    for (int attempt = 1;; ++attempt) {
        std::string error;
        const std::string prefix = "Attempt " + std::to_string(attempt) + ": ";
        // The wait gave anyone time to remove the folder or put another in
        // its place: only the folder checked goes.
        switch (still_the_folder_checked(check)) {
        case Recheck::Same:
            break;
        case Recheck::Gone:
            log.write(prefix + "temp folder already gone.");
            return 0;
        case Recheck::Other:
            log.write(prefix + "refusing to delete - no longer the folder checked: " + folder);
            return 0;
        }
        if (actions.remove_tree(check.canonical, error)) {
            log.write(prefix + "temp folder removed OK.");
            return 0;
        }
        if (attempt > CLEANUP_MAX_RETRIES) {
            log.write(prefix + "gave up - " + error);
            return 0;
        }
        log.write(prefix + "still locked (" + error + "); retrying in " + std::to_string(CLEANUP_RETRY_WAIT)
                  + "s.");
        actions.sleep(std::chrono::seconds(CLEANUP_RETRY_WAIT));
    }
}

void spawn_temp_cleanup(const std::string &extraction_folder, const std::string &cleanup_log_path)
{
    if (extraction_folder.empty()
        || check_extraction_folder(extraction_folder, platform::temp_folder()).verdict != FolderVerdict::Remove)
        return;
    const std::string executable = platform::executable_path().string();
    if (executable.empty())
        return;
    platform::spawn_detached({executable, std::string(CLEANUP_SWITCH), std::to_string(platform::current_pid()),
                              extraction_folder, cleanup_log_path});
}

} // namespace vantrel
