#include "app/cleanuphelper.h"

#include "platform/platform.h"

#include <charconv>
#include <cstdio>
#include <thread>
#include <vector>

namespace vantrel {

namespace {

// Outside Windows a backslash is an ordinary file name character, so it must not split a path
// there.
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
    // Runs one step past the end so that a last component without a trailing separator is handled
    // too. "/tmp/a/../b/" collects tmp and a, drops a at "..", adds b and skips the empty piece at
    // the end, giving "b".
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !is_separator(path[i]))
            continue;
        const std::string_view part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." with no name before it is kept, so "a/../.." ends in ".." and yields the
            // empty result.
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

// `text` with every control character (C0, DEL, C1) and the Unicode line
// and paragraph separators written as an escape, so it stays one line.
std::string escaped_controls(std::string_view text)
{
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0u;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += {'\\', 'x', hex[c >> 4], hex[c & 0xf]};
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) { // U+0080..U+009F in UTF-8
            out += {'\\', 'u', '0', '0', hex[next >> 4], hex[next & 0xf]};
            ++i;
        } else if (c == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9)) { // U+2028, U+2029
            out += third == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out;
}

class CleanupLog
{
public:
    explicit CleanupLog(std::string path) : m_path(std::move(path)) {}

    // One line, file opened and closed for it; a failure, or a log that is
    // not a regular file of this user, loses the line.
    void write(const std::string &message) const
    {
        if (m_path.empty())
            return;
        const std::string line =
            "[" + platform::local_timestamp() + "] " + escaped_controls(message) + platform::LINE_TERMINATOR;
        const platform::OwnFile file = platform::open_own_file(m_path, platform::OwnFileAccess::append);
        if (!file.refusal.empty() || file.descriptor < 0)
            return;
        platform::write_to_file(file.descriptor, line);
        platform::close_file(file.descriptor);
    }

private:
    std::string m_path;
};

bool remove_folder_tree(const std::filesystem::path &folder, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    // Tested before ec, because a missing path can set ec as well and would otherwise count as a
    // failure.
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
        // May fail with part of the tree already deleted; the next attempt goes on with what is
        // left.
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
    // The bare prefix is not enough: it has 12 characters, so a valid name has at least 13.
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
    // Stops at one character, so that a root "/" does not become an empty path.
    while (path.size() > 1 && is_separator(path.back()))
        path.remove_suffix(1);
    return std::filesystem::path(std::string(path));
}

ParentWait wait_for_process_exit(const std::string &pid_text, std::chrono::milliseconds poll,
                                 std::optional<std::chrono::milliseconds> give_up_after)
{
    long pid = 0;
    const char *const end = pid_text.data() + pid_text.size();
    const auto [stop, error] = std::from_chars(pid_text.data(), end, pid);
    if (error != std::errc() || stop != end || pid <= 0)
        return ParentWait::NoPid;
    const auto start = std::chrono::steady_clock::now();
    while (!platform::process_has_ended(pid)) {
        if (give_up_after && std::chrono::steady_clock::now() - start >= *give_up_after)
            return ParentWait::Running;
        std::this_thread::sleep_for(poll);
    }
    return ParentWait::Ended;
}

enum class Recheck { Same, Gone, Other };

// Compares what is now at the canonical path with the identity in the check. An identity that
// can't be read counts as Other, so doubt leaves the folder alone.
Recheck still_the_folder_checked(const FolderCheck &check)
{
    // A Gone verdict carries neither path nor identity to compare; the caller has already returned
    // on Refuse.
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
    // The second test is the stricter one: "vantrel-sfx-a.b" has the prefix but fails on the dot.
    if (!looks_like_extraction_folder(path) || !is_extraction_folder_name(name))
        return {};
    std::error_code ec;
    // Both sides of the parent comparisons are canonical, so a temp folder that is itself reached
    // through a link still matches.
    const fs::path temp = fs::canonical(temp_folder, ec);
    if (ec || temp.empty())
        return {};
    const fs::path entry = without_trailing_separators(path);
    const fs::file_status status = fs::symlink_status(entry, ec);
    // A missing entry can't be made canonical, so its parent is compared instead; absolute gives a
    // bare relative name a parent.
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
    // With temp folder /tmp and /tmp/link pointing to /home/u/d, "/tmp/link/../vantrel-sfx-Ab1"
    // resolves to /home/u/vantrel-sfx-Ab1; its parent is not /tmp, so it is refused.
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

CleanupActions default_cleanup_actions(std::chrono::milliseconds poll,
                                       std::optional<std::chrono::milliseconds> give_up_after)
{
    return {[](std::chrono::seconds wait) { std::this_thread::sleep_for(wait); },
            [poll, give_up_after](const std::string &pid) {
                return wait_for_process_exit(pid, poll, give_up_after);
            },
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
    // The folder holds the running program: it goes only once the run has
    // ended, however long that takes.
    switch (actions.wait_for_exit(pid)) {
    case ParentWait::Ended:
        break;
    case ParentWait::Running:
        log.write("Refusing to delete - parent pid " + pid + " is still running: " + folder);
        return 0;
    case ParentWait::NoPid:
        log.write("Refusing to delete - parent pid " + pid + " is no process id: " + folder);
        return 0;
    }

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
    // Any verdict but Remove starts no helper, including Gone, where nothing is left to delete.
    if (extraction_folder.empty()
        || check_extraction_folder(extraction_folder, platform::temp_folder()).verdict != FolderVerdict::Remove)
        return;
    const std::string executable = platform::executable_path().string();
    if (executable.empty())
        return;
    // The order is a contract with _cleanup_temp_and_exit, which reads the pid, folder and log
    // path as arguments 2, 3 and 4. The pid is this process's own, the one the helper waits for.
    platform::spawn_detached({executable, std::string(CLEANUP_SWITCH), std::to_string(platform::current_pid()),
                              extraction_folder, cleanup_log_path});
}

} // namespace vantrel
