// The monitor's "Scales:" line, its outlook tooltip and the alerts' texts,
// from values as SWPC's files give them.

#include "core/spaceweather/scalesnow.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vantrel;

namespace {

// Takes a full time or a date alone. The result is dereferenced unchecked, so pass only tags that
// parse.
UtcTime at(const char *tag)
{
    return *parse_time_tag(std::string_view(tag));
}

// Two samples five minutes apart with the wanted value last. The older 3.1 pfu is there to be
// ignored: a reader that took the first sample would show S0 in each row.
ProtonSeries protons(double pfu)
{
    return {{{at("2026-10-15T17:50:00Z"), 3.1}, {at("2026-10-15T17:55:00Z"), pfu}}, u"18"_s, 0};
}

// Fills only what a forecast day has: chances for R and S and a predicted G. The observed levels r
// and s stay unset.
ScalesDay outlook_day(const char *date, int minor, int major, int s_prob, int g)
{
    ScalesDay day;
    day.stamp = at(date);
    day.r_minor_prob = minor;
    day.r_major_prob = major;
    day.s_prob = s_prob;
    day.g = g;
    return day;
}

} // namespace

// Each test feeds a ScalesNow through its setters, as fetched data would, and compares the
// finished text. Inputs that were never set matter as much as the values, since the line must tell
// "not known yet" from "quiet".
class TestScalesNow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_data();
    void line();
    void levels_are_coloured_and_the_label_links();
    void kp_estimate_only_while_newer_data();
    void kp_estimate_only_while_newer();
    void outlook_tooltip();
    void alert_lines();
};

void TestScalesNow::line_data()
{
    QTest::addColumn<std::optional<double>>("flux");
    QTest::addColumn<std::optional<double>>("pfu");
    QTest::addColumn<std::optional<double>>("kp");
    QTest::addColumn<QString>("text");
    // 5.2e-5 lies above 5e-5, where R2 begins, and 20/3 is the exact third that is shown as 6.67
    // and counts as G3.
    QTest::newRow("R2 S1 G3") << std::optional(5.2e-5) << std::optional(12.4) << std::optional(20.0 / 3.0)
                              << u"Scales: R2 \u00b7 S1 (12 pfu) \u00b7 G3 (Kp 6.67)"_s;
    QTest::newRow("quiet") << std::optional(2.75e-6) << std::optional(0.27) << std::optional(1.0)
                           << u"Scales: R0 \u00b7 S0 (0.27 pfu) \u00b7 G0 (Kp 1.00)"_s;
    // Without data S and G show an ellipsis, but R reads R0 even when there is no flux.
    QTest::newRow("nothing read yet")
        << std::optional<double>() << std::optional<double>() << std::optional<double>()
        << u"Scales: R0 \u00b7 S \u2026 \u00b7 G \u2026"_s;
    // 1.1e-4 is just over the 1e-4 where R3 begins. The large proton flux also shows the switch to
    // exponent form.
    QTest::newRow("S4 G5") << std::optional(1.1e-4) << std::optional(12000.0) << std::optional(9.0)
                           << u"Scales: R3 \u00b7 S4 (1.2e+04 pfu) \u00b7 G5 (Kp 9.00)"_s;
}

void TestScalesNow::line()
{
    QFETCH(std::optional<double>, flux);
    QFETCH(std::optional<double>, pfu);
    QFETCH(std::optional<double>, kp);
    QFETCH(QString, text);
    ScalesNow now;
    now.set_xray_flux(flux);
    // A missing value means that the setter is not called at all, which is the state before the
    // first fetch.
    if (pfu)
        now.set_protons(protons(*pfu));
    if (kp) {
        const KpSeries series{{{at("2026-10-15T15:00:00Z"), *kp, false}}, 0};
        now.set_kp(&series, nullptr);
    }
    QCOMPARE(now.line_text(), text);
}

// No Kp is set, so G has its ellipsis in the same span as a level would. The colour covers the
// level alone; the value in brackets stays outside it.
void TestScalesNow::levels_are_coloured_and_the_label_links()
{
    ScalesNow now;
    now.set_xray_flux(5.2e-5);
    now.set_protons(protons(12.4));
    QCOMPARE(now.line_rich_text(), u"<a href=\"space-weather\" style=\"color:#c8d4e8\">Scales:</a> "
                                   "<span style=\"color:#ffc800\">R2</span> \u00b7 "
                                   "<span style=\"color:#f6eb14\">S1</span> (12 pfu) \u00b7 "
                                   "<span style=\"color:limegreen\">G \u2026</span>"_s);
}

// The last three-hour interval in the test starts at 15:00. An estimate from 16:10 is newer and
// wins with 7.33; one from 14:10 is older, so the interval's 5.0 stands.
void TestScalesNow::kp_estimate_only_while_newer_data()
{
    QTest::addColumn<QString>("minute_time");
    QTest::addColumn<double>("kp");
    QTest::newRow("estimate within the last interval") << u"2026-10-15T16:10:00Z"_s << 7.33;
    QTest::newRow("estimate older than the last interval") << u"2026-10-15T14:10:00Z"_s << 5.0;
}

void TestScalesNow::kp_estimate_only_while_newer()
{
    QFETCH(QString, minute_time);
    QFETCH(double, kp);
    const KpSeries three_hour{
        {{at("2026-10-15T12:00:00Z"), 3.0, false}, {at("2026-10-15T15:00:00Z"), 5.0, true}}, 0};
    const KpMinuteSeries minute{{{*parse_time_tag(QStringView(minute_time)), 7.33}}, 0};
    ScalesNow now;
    now.set_kp(&three_hour, &minute);
    QCOMPARE(*now.kp(), kp);
    // With no three-hour series there is nothing to be older than, so the estimate is used in both
    // rows, even the one from 14:10.
    now.set_kp(nullptr, &minute);
    QCOMPARE(*now.kp(), 7.33);
}

void TestScalesNow::outlook_tooltip()
{
    ScalesNow now;
    // Asked before any set_outlook(), the tooltip must say so and not show an empty table.
    QCOMPARE(now.outlook_tooltip(), u"SWPC's outlook: not yet fetched"_s);
    NoaaScales scales;
    ScalesDay day_max;
    day_max.r = 1;
    day_max.s = 0;
    day_max.g = 0;
    scales.day_max = day_max;
    // The first stamp carries a time of day and the others are dates only; each is shown as the
    // day alone. The third day has no values and must read "no outlook", whereas a G of 0 is a
    // real forecast and reads "G0 predicted".
    scales.outlook = {outlook_day("2026-10-15T17:54:00Z", 20, 5, 1, 0),
                      outlook_day("2026-10-16", 20, 5, 1, 1),
                      ScalesDay{at("2026-10-17"), {}, {}, {}, {}, {}, {}}};
    now.set_outlook(scales);
    QCOMPARE(now.outlook_tooltip(), u"SWPC's 3-day outlook\n"
                                    "Oct 15: R1-R2 20% \u00b7 R3+ 5% \u00b7 S1+ 1% \u00b7 G0 predicted\n"
                                    "Oct 16: R1-R2 20% \u00b7 R3+ 5% \u00b7 S1+ 1% \u00b7 G1 predicted\n"
                                    "Oct 17: no outlook\n"
                                    "Last 24 hours' maximum: R1 \u00b7 S0 \u00b7 G0\n"
                                    "Click \"Scales:\" for the outlook and SWPC's alerts"_s);
}

void TestScalesNow::alert_lines()
{
    SpaceAlert alert;
    alert.product_id = u"K05A"_s;
    alert.message =
        u"Space Weather Message Code: ALTK05\nSerial Number: 2057\nIssue Time: 2026 Oct 10 2145 UTC\n\n"
        "ALERT: Geomagnetic K-index of 5 \nThreshold Reached: 2026 Oct 10 2145 UTC\nSynoptic Period: 2100-2400"_s;
    // The header lines before the blank line are skipped, the blank after "5" is trimmed, and the
    // limit of 2 leaves out the synoptic period.
    QCOMPARE(alert_first_lines(alert, 2), QStringList({u"ALERT: Geomagnetic K-index of 5"_s,
                                                       u"Threshold Reached: 2026 Oct 10 2145 UTC"_s}));
    // With no message_code set, the product id stands in, although the message text does name a
    // code: it is not searched for one.
    QCOMPARE(alert_code(alert), u"K05A"_s);
    alert.message_code = u"ALTK05"_s;
    QCOMPARE(alert_code(alert), u"ALTK05"_s);
}

QTEST_GUILESS_MAIN(TestScalesNow)
#include "tst_scalesnow.moc"
