#include "app/cleanuphelper.h"

#include "core/platform.h"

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

} // namespace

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
    return {[](std::chrono::seconds wait) { std::this_thread::sleep_for(wait); }, remove_folder_tree};
}

int _cleanup_temp_and_exit(int argc, const char *const *argv, const CleanupActions &actions)
{
    if (argc < 4)
        return 0;
    const std::string pid = argv[2];
    const std::string folder = argv[3];
    const CleanupLog log(argc > 4 && argv[4] ? argv[4] : "");

    if (!looks_like_extraction_folder(folder)) {
        log.write("Refusing to delete - doesn't look like a " + std::string(SINGLE_FILE_MODE_WORD)
                  + " temp folder: " + folder);
        return 0;
    }
    log.write("Cleanup helper started (parent pid " + pid + ") -> " + folder);
    actions.sleep(std::chrono::seconds(CLEANUP_INITIAL_WAIT));

    for (int attempt = 1;; ++attempt) {
        std::string error;
        const std::string prefix = "Attempt " + std::to_string(attempt) + ": ";
        if (actions.remove_tree(std::filesystem::path(folder), error)) {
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
    if (extraction_folder.empty() || !looks_like_extraction_folder(extraction_folder))
        return;
    const std::string executable = platform::executable_path().string();
    if (executable.empty())
        return;
    platform::spawn_detached({executable, std::string(CLEANUP_SWITCH), std::to_string(platform::current_pid()),
                              extraction_folder, cleanup_log_path});
}

} // namespace vantrel
