#pragma once

#include "core/poll/feedretry.h"
#include "core/settings/settings.h"
#include "feeds/backgroundfetch.h"
#include "feeds/regionfeed.h"
#include "feeds/regionrecord.h"
#include "ui/regions/regiontable.h"
#include "ui/desktop/urlopener.h"

#include <QPointer>
#include <QStringView>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace vantrel {

class RegionDetailDialog;

// The table of the current NOAA active regions, newest day only, in flare
// risk order. Refreshes on every show and every five minutes from
// construction, shown or not; after a failed refresh, while shown, sooner
// (FeedRetry), and its header says what failed and when the next try is.
// Closing it only hides it.
class RegionTrackerWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegionTrackerWindow)

public:
    static constexpr std::array<QStringView, REGION_COLUMN_COUNT> COLS = {
        u"AR", u"Loc", u"Mag", u"Spot", u"Area", u"Spots", u"C%", u"M%", u"X%", u"Status"};

    using OnClosed = std::function<void()>;

    explicit RegionTrackerWindow(const Settings &settings, OnClosed on_closed = {},
                                 UrlOpener open_url = desktop_url_opener(),
                                 FeedClock clock = FeedClock::system());
    ~RegionTrackerWindow() override;

    // Fetches the feed off the GUI thread and shows it when it answers; a
    // failure empties the table. Meanwhile the window shows what it had. A
    // refresh while one runs starts nothing.
    void refresh();
    bool refresh_in_flight() const { return m_fetch->is_running(); }
    // Shows one fetch result as a refresh does (the refresh minus the network).
    void show_fetch(RegionFetch fetch);
    // Opens the card of the current row, modal to this window; nothing
    // without a valid row. Takes no arguments so any signal can call it.
    void _open_detail();
    // The open card, or null.
    RegionDetailDialog *detail_dialog() const;

    const RegionList &regions() const { return _regs; }
    const std::optional<QString> &date_str() const { return _date_str; }
    const QTimer *refresh_timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build_table();
    // The start size: the header on one line, a busy day's rows without scrolling.
    QSize start_size();

    // Found by their object names: "hdr", "table", "refresh_btn", "detail_btn".
    QLabel *hdr = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *refresh_btn = nullptr;
    QPushButton *detail_btn = nullptr;

    Settings m_settings;
    // Shared with each fetch: a cancelled one may still be ending after the window is gone.
    std::shared_ptr<RegionFeedClient> m_client;
    UrlOpener m_open_url;
    QTimer *m_timer = nullptr;
    RegionList _regs;
    std::optional<QString> _date_str;
    OnClosed m_on_closed;
    FeedClock m_clock;
    FeedRetry m_retry;
    BackgroundFetch *m_fetch = nullptr;
    QPointer<RegionDetailDialog> m_detail;
};

} // namespace vantrel
