#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

namespace vantrel {

class AboutDialog;
class SettingsDialog;

// The monitor window's dialogs: at most one of each kind open, window-modal
// to the monitor; a second open brings the first back. A dialog is forgotten
// when it ends, not when its deletion comes round: a closed dialog is never
// brought back.
class DialogKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogKeeper)

public:
    explicit DialogKeeper(QObject *parent);

    // Brings the open dialog of the kind back, or opens the one `make`
    // builds. A `make` that throws opens nothing.
    void open_settings(const std::function<SettingsDialog *()> &make);
    void open_about(const std::function<AboutDialog *()> &make);

    // The open dialog of each kind, or null.
    SettingsDialog *settings() const;
    AboutDialog *about() const;

    // The open dialogs, shown, raised and given the keyboard.
    void bring_back_all();

private:
    template <typename Dialog> void open(QPointer<Dialog> &open, const std::function<Dialog *()> &make);

    QPointer<SettingsDialog> m_settings;
    QPointer<AboutDialog> m_about;
};

} // namespace vantrel
