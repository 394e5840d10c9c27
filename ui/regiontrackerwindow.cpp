#include "ui/regiontrackerwindow.h"

#include "ui/appicon.h"
#include "core/tuning.h"
#include "feeds/regionfeed.h"
#include "ui/darktable.h"
#include "ui/onclosed.h"
#include "ui/regiondetaildialog.h"
#include "ui/windowmodal.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>


using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int MIN_WIDTH = 560;
constexpr int MIN_HEIGHT = 280;
constexpr int START_WIDTH = 640;
constexpr int START_HEIGHT = 320;

} // namespace

RegionTrackerWindow::RegionTrackerWindow(const Settings &settings, OnClosed on_closed, UrlOpener open_url)
    : m_settings(settings)
    , m_feed_url(regions_url(settings))
    , m_open_url(std::move(open_url))
    , _on_closed(std::move(on_closed))
{
    setWindowTitle(u"Solar Active Regions"_s);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(START_WIDTH, START_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(dark_table_style_sheet("QTableWidget"));
    // A child: closing or deleting the window abandons a refresh in flight.
    m_fetch = new BackgroundFetch(this);

    hdr = new QLabel(region_header_loading(), this);
    hdr->setObjectName(u"hdr"_s);
    hdr->setTextFormat(Qt::PlainText);
    hdr->setWordWrap(true); // the full header is wider than the window's start width
    build_table();
    detail_btn = new QPushButton(u"Region Detail\u2026"_s, this);
    detail_btn->setToolTip(u"Open detail card + SolarMonitor / SDO links for the selected region"_s);
    refresh_btn = new QPushButton(u"Refresh Regions"_s, this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(detail_btn);
    buttons->addStretch();
    buttons->addWidget(refresh_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hdr);
    layout->addWidget(table);
    layout->addLayout(buttons);

    // Runs from construction, shown or not; the constructor itself does not fetch.
    _timer = new QTimer(this);
    _timer->start(REGION_REFRESH_MS);

    connect(refresh_btn, &QPushButton::clicked, this, &RegionTrackerWindow::refresh);
    connect(_timer, &QTimer::timeout, this, &RegionTrackerWindow::refresh);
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

void RegionTrackerWindow::build_table()
{
    table = new QTableWidget(0, int(COLS.size()), this);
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
    m_fetch->start<RegionFetch>([url = m_feed_url](HttpCancel &cancel) { return fetch_solar_regions(url, &cancel); },
                                [this](RegionFetch fetch) { show_fetch(std::move(fetch)); });
}

void RegionTrackerWindow::show_fetch(RegionFetch fetch)
{
    _date_str = std::move(fetch.day);
    _regs = std::move(fetch.regions);
    if (_regs.empty() || !_date_str) {
        _regs.clear();
        _date_str.reset();
        hdr->setText(region_header_outage());
        table->setRowCount(0);
        return;
    }
    hdr->setText(region_header_text(*_date_str, _regs.size()));
    table->setRowCount(int(_regs.size()));
    for (int row = 0; row < int(_regs.size()); ++row) {
        const RegionRow cells = region_row(_regs[std::size_t(row)]);
        for (std::size_t column = 0; column < REGION_COLUMN_COUNT; ++column) {
            auto *item = new QTableWidgetItem(cells.texts[column]);
            item->setTextAlignment(Qt::AlignCenter);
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

void RegionTrackerWindow::closeEvent(QCloseEvent *event)
{
    hide_and_notify(this, event, _on_closed);
}

} // namespace vantrel
