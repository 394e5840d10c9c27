#include "ui/openlog.h"

#include "log/flarelog.h"
#include "ui/urlopener.h"

namespace vantrel {

void open_flare_log_file(const QString &flare_log_path)
{
    FlareLog(flare_log_path).ensure_exists();
    open_with_desktop(QUrl::fromLocalFile(flare_log_path));
}

} // namespace vantrel
