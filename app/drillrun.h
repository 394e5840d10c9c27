#pragma once

#include <QString>

// A fire drill (scripts/run --drill) keeps everything it writes (the flare
// log, the settings, the replay server's output) in a temporary folder of its
// own, which it names in VANTREL_DRILL_FOLDER. That makes the run a drill: the
// end of its replay is told as the drill's end, and the folder goes when the
// monitor quits, unless it was started with --keep-drill-folder.

namespace vantrel {

inline constexpr char DRILL_FOLDER_VARIABLE[] = "VANTREL_DRILL_FOLDER";
// scripts/run makes the folder with mktemp: this name and six characters.
inline constexpr char DRILL_FOLDER_PREFIX[] = "vantrel-drill.";
inline constexpr char DRILL_OVER_LINE[] = "Drill over - the replay has ended";

// The folder the environment names; empty outside a drill.
QString drill_folder_from_environment();

// The folder's canonical path when a drill may remove it: a folder, no link,
// directly in `temp_folder`, named with the prefix, of the user this process
// runs as. Empty for anything else.
QString removable_drill_folder(const QString &path, const QString &temp_folder);

// Writes the drill's last line on standard output.
void say_drill_over();

// At the drill's quit: removes the folder, or, with `keep`, leaves it and
// prints its path on standard error. A folder that is none a drill may
// remove is left, and said so.
void end_drill(const QString &path, bool keep, const QString &temp_folder);

} // namespace vantrel
