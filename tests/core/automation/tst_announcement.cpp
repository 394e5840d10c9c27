// The sentence the voice speaks, without an engine: class change, peak and
// end, with and without a station; run under de_DE too, where it must not
// change.

#include "core/automation/announcement.h"

#include <QLocale>
#include <QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

// Feeds each table row through one AutomationEvent into announcement_text and compares the whole
// sentence, so a changed comma or space fails too. the_sentence_data fills the columns and
// the_sentence fetches them by name, so names and types must match in both. A row may switch the
// default locale, which is process-wide state and is put back when the row ends.
class TestAnnouncement final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_sentence_data();
    void the_sentence();
};

// An empty station or band drops the "At ..." part, and an empty locale leaves the default locale
// as it is.
void TestAnnouncement::the_sentence_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("flare_class");
    QTest::addColumn<double>("top");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("radio_level");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("locale");

    const int change = int(AutomationEventKind::class_change);
    const int peak = int(AutomationEventKind::peak);
    const int end = int(AutomationEventKind::flare_end);
    // The station is cut to its first four characters, JO62qm to JO62, and MHz is spelled out for
    // the voice.
    QTest::newRow("class change with a station")
        << change << u"M5.2"_s << 5.2e-05 << u"rising"_s << 2 << u"JO62qm"_s << u"HF up to 22 MHz absorbed"_s
        << u"M5.2 flare, rising. Radio blackout R2. At JO62, HF up to 22 megahertz absorbed."_s << QString();
    QTest::newRow("class change without a station")
        << change << u"M5.2"_s << 5.2e-05 << u"rising"_s << 2 << QString() << QString()
        << u"M5.2 flare, rising. Radio blackout R2."_s << QString();
    // Radio level 0 leaves out the blackout sentence and the phase "quiet" is not spoken, so just
    // the class remains.
    QTest::newRow("below R1, quiet") << change << u"C9.9"_s << 9.9e-06 << u"quiet"_s << 0 << QString()
                                     << QString() << u"C9.9 flare."_s << QString();
    QTest::newRow("peak with a station on the night side")
        << peak << u"X2.3"_s << 2.3e-04 << u"peak"_s << 3 << u"FN31"_s << u"night side, no absorption"_s
        << u"X2.3 flare peaked. Radio blackout R3. At FN31, night side, no absorption."_s << QString();
    QTest::newRow("peak without a station")
        << peak << u"X2.3"_s << 2.3e-04 << u"peak"_s << 3 << QString() << QString()
        << u"X2.3 flare peaked. Radio blackout R3."_s << QString();
    // The class comes from the top flux, 2.3e-04 / 1e-04 = X2.3, not from the M8.5 given. Level
    // and station are filled in to show that the end leaves them out.
    QTest::newRow("end names the flare's top")
        << end << u"M8.5"_s << 2.3e-04 << u"quiet"_s << 1 << u"JO62"_s << u"HF up to 19 MHz absorbed"_s
        << u"The X2.3 flare has ended."_s << QString();
    // The program speaks English: a German desktop hears the same sentence,
    // its numbers with a point as English says them.
    QTest::newRow("de_DE: the end, the class worked out from the flux")
        << end << u"M8.5"_s << 1.24e-04 << u"quiet"_s << 3 << u"JO62"_s << u"HF up to 24 MHz absorbed"_s
        << u"The X1.2 flare has ended."_s << u"de_DE"_s;
}

void TestAnnouncement::the_sentence()
{
    QFETCH(int, kind);
    QFETCH(QString, flare_class);
    QFETCH(double, top);
    QFETCH(QString, phase);
    QFETCH(int, radio_level);
    QFETCH(QString, station);
    QFETCH(QString, band);
    QFETCH(QString, sentence);
    QFETCH(QString, locale);
    const QLocale before;
    // A failed QCOMPARE returns at once; the guard still runs then, so later rows do not inherit
    // the German locale.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));

    AutomationEvent event;
    event.kind = AutomationEventKind(kind);
    event.flare_class = flare_class;
    event.flux = top;
    event.level_flux = top;
    event.phase = phase;
    event.radio_level = radio_level;
    event.station_name = station;
    event.station_band = band;
    QCOMPARE(announcement_text(event), sentence);

    // An outage has no sentence, and the empty text says so. This is checked again for each row,
    // under that row's locale.
    AutomationEvent outage;
    outage.kind = AutomationEventKind::outage_begun;
    QVERIFY(announcement_text(outage).isEmpty());
}

QTEST_GUILESS_MAIN(TestAnnouncement)
#include "tst_announcement.moc"
