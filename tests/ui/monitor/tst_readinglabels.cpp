// The monitor window's reading labels show text as text: a satellite value
// with markup in it is written out, never rendered. (The feed's own text never
// gets this far: the feed's check makes the satellite from its number.)

#include "ui/monitor/readinglabels.h"

#include "core/poll/pollcycle.h"
#include "feeds/fluxfeed.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestReadingLabels final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feed_text_is_shown_as_plain_text_data();
    void feed_text_is_shown_as_plain_text();
};

void TestReadingLabels::feed_text_is_shown_as_plain_text_data()
{
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QString>("shown");
    QTest::newRow("heading") << u"<h1>16</h1>"_s << u"Satellite: GOES-<h1>16</h1>"_s;
    QTest::newRow("table") << u"<table><tr><td>1</td></tr><tr><td>6</td></tr></table>"_s
                           << u"Satellite: GOES-<table><tr><td>1</td></tr><tr><td>6</td></tr></table>"_s;
    QTest::newRow("entity") << u"<b>&lt;16&gt;</b>"_s << u"Satellite: GOES-<b>&lt;16&gt;</b>"_s;
}

void TestReadingLabels::feed_text_is_shown_as_plain_text()
{
    QFETCH(QString, satellite);
    QFETCH(QString, shown);

    const QByteArray body = R"([{"time_tag": "2026-08-12T08:55:00Z", "satellite": 16, "flux": 2.3e-05, )"
                            R"("energy": "0.1-0.8nm"}])";
    FluxFetch parsed = parse_flux_feed(body);
    QVERIFY(!parsed.reading.outage);
    parsed.reading.sat = {std::nullopt, satellite};
    const auto fetch = std::make_shared<const FluxFetch>(std::move(parsed));
    PollCycle cycle;

    QWidget window;
    auto *column = new QVBoxLayout(&window);
    ReadingLabels labels(&window, column, u"Auto-update: every 10 s"_s);
    labels.show_outcome(cycle.run(fetch));
    const auto *sat_label = window.findChild<QLabel *>(u"sat_label"_s);
    QVERIFY(sat_label);
    QCOMPARE(sat_label->text(), shown);

    // Laid out as the same characters in a plain-text label, not as markup.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(sat_label->font());
    plain.setText(shown);
    QCOMPARE(sat_label->sizeHint(), plain.sizeHint());
}

QTEST_MAIN(TestReadingLabels)
#include "tst_readinglabels.moc"
