#pragma once

// What each operating system's half of the platform layer gives the shared
// part: the process's environment entries and setting one variable.

namespace vantrel::platform {

char **environment_entries();
void put_environment(const char *name, const char *value);

} // namespace vantrel::platform
