#include "ui/regions/regiontrackerwindow.h"

#include "core/poll/feedfailure.h"
#include "core/display/monitortext.h"
#include "core/tuning.h"
#include "feeds/regionfeed.h"
#include "ui/desktop/appicon.h"
#include "ui/look/darktable.h"
#include "ui/windowing/onclosed.h"
#include "ui/regions/regiondetaildialog.h"
#include "ui/dialogs/windowmodal.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>


using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int MIN_WIDTH = 560;
constexpr int MIN_HEIGHT = 280;
constexpr int START_WIDTH = 640;
constexpr int START_HEIGHT = 320;
// The window starts tall enough for a busy day's regions without scrolling
// (the recorded month has 6 to 18 a day, 15 on its busier days) and wide
// enough for the header on one line with a two-digit count.
constexpr int TYPICAL_DAY_ROWS = 15;
constexpr std::size_t WIDEST_COUNT = 99;

} // namespace

RegionTrackerWindow::RegionTrackerWindow(const Settings &settings, OnClosed on_closed, UrlOpener open_url,
                                         FeedClock clock)
    : m_settings(settings)
    , m_client(std::make_shared<RegionFeedClient>(regions_url(settings)))
    , m_open_url(std::move(open_url))
    , m_on_closed(std::move(on_closed))
    , m_clock(std::move(clock))
    , m_retry(std::chrono::milliseconds(REGION_REFRESH_MS))
{
    setWindowTitle(u"Solar Active Regions"_s);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(dark_table_style_sheet("QTableWidget"));
    // A child: closing or deleting the window abandons a refresh in flight.
    m_fetch = new BackgroundFetch(this);

    hdr = new QLabel(region_header_loading(), this);
    hdr->setObjectName(u"hdr"_s);
    hdr->setTextFormat(Qt::PlainText);
    hdr->setWordWrap(true); // the full header is wider than a narrowed window
    build_table();
    detail_btn = new QPushButton(u"Region Detail\u2026"_s, this);
    detail_btn->setObjectName(u"detail_btn"_s);
    detail_btn->setToolTip(u"Open detail card + SolarMonitor / SDO links for the selected region"_s);
    refresh_btn = new QPushButton(u"Refresh Regions"_s, this);
    refresh_btn->setObjectName(u"refresh_btn"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(detail_btn);
    buttons->addStretch();
    buttons->addWidget(refresh_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hdr);
    layout->addWidget(table);
    layout->addLayout(buttons);
    resize(start_size());

    // Runs from construction, shown or not; the constructor itself does not fetch.
    m_timer = new QTimer(this);
    m_timer->start(REGION_REFRESH_MS);

    connect(refresh_btn, &QPushButton::clicked, this, &RegionTrackerWindow::refresh);
    connect(m_timer, &QTimer::timeout, this, &RegionTrackerWindow::refresh);
    connect(table, &QTableWidget::cellDoubleClicked, this, &RegionTrackerWindow::_open_detail);
    connect(detail_btn, &QPushButton::clicked, this, &RegionTrackerWindow::_open_detail);
    // Enter on a row opens its card, as a double-click does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), table);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, &RegionTrackerWindow::_open_detail);
    }
}

RegionTrackerWindow::~RegionTrackerWindow() = default;

QSize RegionTrackerWindow::start_size()
{
    // Measured with the style sheet's fonts, so the size fits whatever fonts
    // the desktop substitutes.
    ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    const QString widest_header = region_header_text(u"2026-12-31"_s, WIDEST_COUNT);
    // A wrapping label breaks a line that only just fits: a little room to spare.
    const QFontMetrics metrics(hdr->font());
    const int header_width = metrics.horizontalAdvance(widest_header) + 2 * metrics.averageCharWidth()
                             + 2 * hdr->margin() + 2 * hdr->frameWidth();
    const int width = std::max(START_WIDTH, header_width + margins.left() + margins.right());

    const int rows_height = table->horizontalHeader()->sizeHint().height()
                            + TYPICAL_DAY_ROWS * table->verticalHeader()->defaultSectionSize()
                            + 2 * table->frameWidth();
    const int height = layout()->sizeHint().height() - table->sizeHint().height() + rows_height;
    return {width, std::max(START_HEIGHT, height)};
}

void RegionTrackerWindow::build_table()
{
    table = new QTableWidget(0, int(COLS.size()), this);
    table->setObjectName(u"table"_s);
    QStringList titles;
    for (const QStringView title : COLS)
        titles << title.toString();
    table->setHorizontalHeaderLabels(titles);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    set_dark_alternate_rows(table);
    // Row i shows record i: the table is never sorted.
    table->setSortingEnabled(false);
}

void RegionTrackerWindow::refresh()
{
    // A fetch that throws gives the empty result, which counts as an outage.
    m_fetch->start<RegionFetch>([client = m_client](HttpCancel &cancel) { return client->fetch(&cancel); },
                                [this](RegionFetch fetch) { show_fetch(std::move(fetch)); });
}

void RegionTrackerWindow::show_fetch(RegionFetch fetch)
{
    // The next refresh: sooner after a failure while shown, else the normal pace.
    m_retry.answered(!fetch.failure);
    const std::chrono::milliseconds wait = m_retry.wait(isVisible());
    m_timer->start(wait);
    _date_str = std::move(fetch.day);
    _regs = std::move(fetch.regions);
    if (_regs.empty() || !_date_str) {
        _regs.clear();
        _date_str.reset();
        if (fetch.failure) {
            const UtcTime now = m_clock.utc();
            hdr->setText(feed_retry_text(u"Active regions", *fetch.failure, now, now + wait));
        } else {
            hdr->setText(region_header_outage());
        }
        // Never in the heading's colour, which reads as all well.
        hdr->setStyleSheet(QLatin1StringView(OUTAGE_STATUS_STYLE));
        table->setRowCount(0);
        return;
    }
    hdr->setStyleSheet({});
    hdr->setText(region_header_text(*_date_str, _regs.size()));
    table->setRowCount(int(_regs.size()));
    for (int row = 0; row < int(_regs.size()); ++row) {
        const RegionRow cells = region_row(_regs[std::size_t(row)]);
        for (std::size_t column = 0; column < REGION_COLUMN_COUNT; ++column) {
            auto *item = new QTableWidgetItem(cells.texts[column]);
            item->setTextAlignment(Qt::AlignCenter);
            item->setToolTip(cells.tips[column]);
            if (!cells.colours[column].isEmpty())
                item->setForeground(QColor::fromString(cells.colours[column]));
            table->setItem(row, int(column), item);
        }
    }
}

void RegionTrackerWindow::_open_detail()
{
    // While a card is open this window is blocked; a card out of sight is
    // brought back instead of a second one.
    if (m_detail) {
        bring_back(m_detail);
        return;
    }
    const int row = table->currentRow();
    if (row < 0 || row >= int(_regs.size()))
        return;
    // Window-modal to this window and deleted once it closes. The card takes
    // its texts at construction: a refresh meanwhile does not change it.
    auto *dialog = new RegionDetailDialog(_regs[std::size_t(row)], _date_str, m_settings, this, m_open_url);
    dialog->setWindowOpacity(windowOpacity());
    connect(dialog, &QDialog::finished, this, [this] { m_detail = nullptr; });
    m_detail = dialog;
    open_window_modal(dialog);
}

RegionDetailDialog *RegionTrackerWindow::detail_dialog() const
{
    return m_detail;
}

void RegionTrackerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void RegionTrackerWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Retries are for a window someone looks at: hidden, the normal pace.
    if (m_retry.failures() > 0)
        m_timer->start(m_retry.wait(false));
}

void RegionTrackerWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, m_on_closed);
}

} // namespace vantrel
