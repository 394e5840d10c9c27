#pragma once

#include "core/settings/settings.h"
#include "feeds/regionrecord.h"
#include "ui/regions/regioncard.h"
#include "ui/desktop/urlopener.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace vantrel {

// The modal card of one active region: its fields and the buttons that open
// outside viewers. Shows the record as it was when opened.
class RegionDetailDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegionDetailDialog)

public:
    RegionDetailDialog(const RegionRecord &region, const std::optional<QString> &observed_date,
                       const Settings &settings, QWidget *parent = nullptr,
                       UrlOpener open_url = desktop_url_opener());
    ~RegionDetailDialog() override;

    const RegionCard &card() const { return m_card; }

private:
    QLayout *build_form();
    QWidget *build_viewers();
    QTextBrowser *build_note();

    // Found by their object names: "title", "observed", "viewer_btn" (each
    // viewer's button, in the card's order), "note", "close_btn".
    QLabel *title_label = nullptr;
    QLabel *observed_label = nullptr;
    QList<QPushButton *> viewer_buttons;
    QTextBrowser *note = nullptr;
    QPushButton *close_btn = nullptr;

    RegionCard m_card;
    UrlOpener m_open_url;
};

} // namespace vantrel
