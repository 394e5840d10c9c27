/*
 * Holds one guarded pointer per kind of dialog and sends both kinds through the same open()
 * template, which either brings back the dialog it holds or makes, records and shows a new one.
 */
#include "ui/dialogs/dialogkeeper.h"

#include "ui/dialogs/aboutdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/windowmodal.h"

namespace vantrel {

DialogKeeper::DialogKeeper(QObject *parent)
    : QObject(parent)
{
}

SettingsDialog *DialogKeeper::settings() const
{
    return m_settings;
}

AboutDialog *DialogKeeper::about() const
{
    return m_about;
}

void DialogKeeper::open_settings(const std::function<SettingsDialog *()> &make)
{
    open(m_settings, make);
}

void DialogKeeper::open_about(const std::function<AboutDialog *()> &make)
{
    open(m_about, make);
}

template <typename Dialog>
void DialogKeeper::open(QPointer<Dialog> &open, const std::function<Dialog *()> &make)
{
    if (open) {
        bring_back(open);
        return;
    }
    try {
        Dialog *dialog = make();
        // The lambda refers to the member pointer itself, not to a copy. With the keeper as
        // context, the connection ends with the keeper, so the reference cannot outlive it.
        connect(dialog, &QDialog::finished, this, [&open] { open = nullptr; });
        open = dialog;
        open_window_modal(dialog);
    } catch (...) {
        open = nullptr;
    }
}

void DialogKeeper::bring_back_all()
{
    for (QWidget *dialog : std::initializer_list<QWidget *>{m_settings, m_about})
        bring_back(dialog);
}

} // namespace vantrel
