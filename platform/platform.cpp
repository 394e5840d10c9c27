/*
 * Keeps the environment this process runs with apart from the one its child programs should get,
 * and words system errors. Setting a variable first records the user's value in a map, then passes
 * the change to the operating system's half; user_environment() later merges the live entries with
 * that map. Nothing locks the map.
 */
#include "platform/platform.h"
#include "platform/osenvironment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace vantrel::platform {

namespace {

// The values the user had for the variables this run set for itself alone;
// none for a variable the user had not set.
std::map<std::string, std::optional<std::string>> &user_values()
{
    static std::map<std::string, std::optional<std::string>> values;
    return values;
}

} // namespace

void set_environment_for_this_run(const char *name, const char *value)
{
    // Only the first call for a name records; a second would take the run's own value for the
    // user's.
    if (!user_values().contains(name)) {
        const char *user = std::getenv(name);
        user_values().emplace(name, user ? std::optional<std::string>(user) : std::nullopt);
    }
    put_environment(name, value);
}

std::vector<std::string> user_environment()
{
    const auto &kept = user_values();
    std::vector<std::string> entries;
    for (char **entry = environment_entries(); entry && *entry; ++entry) {
        const std::string_view text(*entry);
        // Recorded names are left out here whatever their live value, so the loop below cannot
        // produce duplicates.
        if (!kept.contains(std::string(text.substr(0, text.find('=')))))
            entries.emplace_back(text);
    }
    for (const auto &[name, value] : kept) {
        if (value)
            entries.push_back(name + '=' + *value);
    }
    return entries;
}

std::string error_clause(int error_number)
{
    switch (error_number) {
    case ENOSPC:
        return "the disk is full";
#ifdef EDQUOT
    case EDQUOT:
        return "the disk quota is used up";
#endif
    case EROFS:
        return "the file system is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EIO:
        return "an input/output error";
    default:
        return std::strerror(error_number);
    }
}

} // namespace vantrel::platform
