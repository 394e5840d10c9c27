#pragma once

#include <QString>

// The private folder where a user's local sockets live, so that no other
// local user can bind a socket name first or connect to one of ours.

namespace vantrel {

// `xdg_runtime_dir` when it is an absolute path to a folder of this user with
// no access for anyone else (mode 0700); otherwise `fallback`, created with
// mode 0700 when missing and used only when it is a real folder (not a link)
// of this user that no one else may enter. Empty, with the reason in `error`,
// when neither will do.
QString private_runtime_folder(const QString &xdg_runtime_dir, const QString &fallback, QString *error);

// The same for this process: $XDG_RUNTIME_DIR, else "/tmp/vantrel-<uid>" (not
// $TMPDIR, so that starts with different temporary folders find each other).
QString private_runtime_folder(QString *error);

} // namespace vantrel
