/*
 * Shows SWPC's scales and alerts as text, filled in by setters that can be called in any order and
 * while the window is hidden. set_scales only rewrites two labels, but set_alerts also keeps the
 * shared alert data, because show_alert later uses the chosen row number as an index into it.
 * Failures are kept apart, one text for each feed, so a failed fetch leaves the last good data on
 * show.
 */
#include "ui/spaceweather/spaceweatherwindow.h"

#include "core/display/monitortext.h"
#include "core/display/palette.h"
#include "core/spaceweather/scalesnow.h"
#include "ui/look/darktable.h"
#include "ui/windowing/onclosed.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// How many of a message's lines its row shows.
constexpr int ALERT_ROW_LINES = 2;

QLabel *plain_label(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1StringView(name));
    // SWPC's texts are shown as sent, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SpaceWeatherWindow::SpaceWeatherWindow(QWidget *parent, OnClosed on_closed)
    : QWidget(parent, Qt::Window)
    , m_on_closed(std::move(on_closed))
{
    setWindowTitle(u"Space Weather"_s);
    setStyleSheet(dark_table_style_sheet("QListWidget") + u"QPlainTextEdit { background: "_s +
                  QLatin1StringView(palette::TABLE_BG) + u"; border: 1px solid "_s +
                  QLatin1StringView(palette::BORDER) + u"; }"_s);
    auto *layout = new QVBoxLayout(this);
    auto *header = plain_label(this, "hdr");
    header->setText(u"NOAA space weather scales (SWPC)"_s);
    layout->addWidget(header);
    m_scales = plain_label(this, "scales_label");
    m_scales->setText(u"Observed: not yet fetched"_s);
    layout->addWidget(m_scales);
    m_outlook = plain_label(this, "outlook_label");
    m_outlook->setText(u"3-day outlook: not yet fetched"_s);
    layout->addWidget(m_outlook);
    m_status = plain_label(this, "status_label");
    m_status->setStyleSheet(QLatin1StringView(OUTAGE_STATUS_STYLE));
    // Takes no room until show_fetch_failure has something to tell.
    m_status->hide();
    layout->addWidget(m_status);

    auto *alerts = plain_label(this, "alerts_hdr");
    alerts->setText(u"SWPC alerts, watches and warnings (newest first)"_s);
    alerts->setStyleSheet(palette::bold_style(palette::ACCENT));
    layout->addWidget(alerts);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"alert_list"_s);
    m_list->setWordWrap(true);
    // Each alert a band of its own: its lines run together otherwise.
    set_dark_alternate_rows(m_list);
    m_list->setSpacing(2);
    // The stretch factors share the height about 2 to 3 between the list and the message below: of
    // 500 px, some 200 and 300.
    layout->addWidget(m_list, 2);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"alert_text"_s);
    m_text->setReadOnly(true);
    m_text->setPlaceholderText(u"Choose an alert to read its whole text."_s);
    layout->addWidget(m_text, 3);
    connect(m_list, &QListWidget::currentRowChanged, this, &SpaceWeatherWindow::show_alert);
    resize(560, 640);
}

SpaceWeatherWindow::~SpaceWeatherWindow() = default;

// Null changes nothing, so the earlier text stays.
void SpaceWeatherWindow::set_scales(std::shared_ptr<const NoaaScales> scales)
{
    if (!scales)
        return;
    QStringList observed;
    // Either reading may be absent and then loses its line; a reading without a time stamp loses
    // only the brackets.
    if (scales->now)
        observed << u"Now: "_s + observed_levels_text(*scales->now) +
                        (scales->now->stamp ? u"  ("_s + format_time_display(scales->now->stamp) + u')'
                                            : QString());
    if (scales->day_max)
        observed << u"Last 24 hours' maximum: "_s + observed_levels_text(*scales->day_max);
    m_scales->setText(observed.isEmpty() ? u"Observed: not in SWPC's file"_s : observed.join(u'\n'));
    QStringList outlook{u"3-day outlook:"_s};
    // Days without a forecast are skipped; if none has one, the heading stands alone.
    for (const auto &day : scales->outlook)
        if (day)
            outlook << outlook_day_text(*day);
    m_outlook->setText(outlook.join(u'\n'));
}

void SpaceWeatherWindow::set_alerts(std::shared_ptr<const SpaceAlerts> alerts)
{
    if (!alerts)
        return;
    m_alerts = std::move(alerts);
    // Clearing a list with a chosen row would emit currentRowChanged in the middle of the refill.
    // With the signal blocked show_alert does not run, so the message pane is cleared by hand
    // below, and the user's choice is dropped.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    m_text->clear();
    // Row n must stay alert n, since show_alert indexes with the row; sorting or skipping here
    // would open the wrong message. "Newest first" therefore rests on the order received.
    for (const SpaceAlert &alert : m_alerts->alerts) {
        const QString head = alert_code(alert) + u"  \u00b7  "_s + format_time_display(alert.issued);
        QStringList lines{head};
        lines << alert_first_lines(alert, ALERT_ROW_LINES);
        m_list->addItem(lines.join(u'\n'));
    }
    // This row can be chosen too, but row 0 is then outside an empty alert list, so show_alert
    // just clears the pane.
    if (m_alerts->alerts.empty())
        m_list->addItem(u"No alerts in SWPC's file"_s);
}

void SpaceWeatherWindow::show_fetch_failure(int feed, const QString &text)
{
    if (text.isEmpty())
        m_failures.remove(feed);
    else
        m_failures.insert(feed, text);
    // The map is sorted by key, so the lines keep their order whichever feed failed first: if feed
    // 2 fails and then feed 0, feed 0 is still told first.
    m_status->setText(QStringList(m_failures.values()).join(u'\n'));
    m_status->setVisible(!m_failures.isEmpty());
}

void SpaceWeatherWindow::show_alert(int row)
{
    // Covers a row of -1, which the list reports when no row is current, as well as the time
    // before any alerts arrive. The size is cast to int so that the comparison stays signed.
    if (!m_alerts || row < 0 || row >= int(m_alerts->alerts.size())) {
        m_text->clear();
        return;
    }
    m_text->setPlainText(m_alerts->alerts[std::size_t(row)].message);
}

void SpaceWeatherWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, m_on_closed);
}

} // namespace vantrel
