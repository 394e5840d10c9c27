#pragma once

#include <QString>

#include <functional>

class QWidget;

// The modal dialogs a window puts to the user: a save-file name, an
// information box, a warning box. standard() opens the real dialogs; tests put
// their own answers in place, so nothing waits on a modal dialog.

namespace vantrel {

struct ModalDialogs
{
    // Returns the chosen file name, empty when the user cancels.
    using SaveFileName = std::function<QString(QWidget *parent, const QString &caption,
                                               const QString &proposed_name, const QString &filter)>;
    using Message = std::function<void(QWidget *parent, const QString &title, const QString &text)>;

    SaveFileName save_file_name;
    Message information;
    Message warning;

    static ModalDialogs standard();
};

} // namespace vantrel
