#pragma once

#include <QString>

// The open-log action shared by the monitor window's "Open Flare Log" and the
// history window's "Open Log File": creates the flare log with its header
// when it is missing, then hands it to the desktop's default handler. Failures
// are ignored; there is no message.

namespace vantrel {

void open_flare_log_file(const QString &flare_log_path);

} // namespace vantrel
