// The region card as a dialog: texts, form rows with their object names, the
// viewer buttons, the note and closing.

#include "ui/regions/regiondetaildialog.h"

#include "feeds/regionfeed.h"
#include "tests/support/loopbackserver.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

// The card's parts, by the object names it gives them.
template <typename Part> Part *named(const QDialog &dialog, const QString &name)
{
    // Null when no child has both this name and this type. Most callers use the result unchecked,
    // so a renamed part has to be renamed in these tests as well.
    return dialog.findChild<Part *>(name);
}

} // namespace

// The dialogs here get a function that takes the address of a clicked viewer. The tests pass one
// that does nothing or one that collects, so no browser starts during a run.
class TestRegionDetailDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shows_the_top_region_of_the_real_feed();
    void viewer_buttons_open_their_addresses_and_keep_the_card_open();
    void feed_markup_is_shown_as_text();
    void close_accepts();

private:
    // Filled once by initTestCase and only read afterwards, so the tests do not depend on their
    // order.
    RegionFetch m_fetch;
};

// When a check fails here QtTest skips the test functions, so front() is not called on an empty
// list further down.
void TestRegionDetailDialog::initTestCase()
{
    m_fetch = parse_solar_regions(read_fixture(source_file(u"tests/data/solar_regions-2026-06-26.json"_s)));
    QVERIFY(!m_fetch.regions.empty());
}

void TestRegionDetailDialog::shows_the_top_region_of_the_real_feed()
{
    RegionDetailDialog dialog(m_fetch.regions.front(), m_fetch.day, Settings(), nullptr, [](const QUrl &) {});

    QCOMPARE(dialog.windowTitle(), u"Active Region 4478"_s);
    QCOMPARE(dialog.minimumSize(), QSize(460, 680));
    // The same as the minimum above: the card opens at its smallest size, and the user can only
    // make it larger.
    QCOMPARE(dialog.size(), QSize(460, 680));
    QCOMPARE(named<QLabel>(dialog, u"title"_s)->text(), u"NOAA AR 4478"_s);
    QCOMPARE(named<QLabel>(dialog, u"title"_s)->alignment(), Qt::AlignCenter);
    QCOMPARE(named<QLabel>(dialog, u"observed"_s)->text(), u"Observed: 2026-06-26"_s);

    auto *form = dialog.findChild<QFormLayout *>();
    QVERIFY(form);
    QVERIFY(form->labelAlignment() & Qt::AlignRight);
    QStringList rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        // A form row consists of two layout items. The cast gives null if one of them holds
        // something other than a label, which the check below reports before the texts are read.
        auto *key = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto *val = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        QVERIFY(key && val);
        QCOMPARE(key->objectName(), u"key"_s);
        QCOMPARE(val->objectName(), u"val"_s);
        QCOMPARE(val->textInteractionFlags(), Qt::TextSelectableByMouse);
        // Key and value are joined so that a single comparison covers the order, the labels and
        // the values.
        rows << key->text() + u'=' + val->text();
    }
    // Nine fixed rows with their units, then the extras this region has; what
    // a code stands for in the tip of its value.
    QCOMPARE(rows, QStringList({u"Location=S06E46"_s, u"Mag class=BGD"_s, u"Spot class=Fkc"_s,
                                u"Area=920 MSH"_s, u"Number of spots=19"_s, u"C-flare probability=75%"_s,
                                u"M-flare probability=50%"_s, u"X-flare probability=5%"_s,
                                u"Status=On disk"_s, u"Carrington Longitude=76\u00b0"_s,
                                u"Latitude=-6\u00b0"_s, u"Longitude=46\u00b0"_s}));
    // Only tips with text are collected. The three expected ones belong to location, area and
    // status, so the list also shows that the other nine values have none.
    QStringList tips;
    for (QLabel *val : dialog.findChildren<QLabel *>(u"val"_s)) {
        if (!val->toolTip().isEmpty())
            tips << val->toolTip();
    }
    QCOMPARE(tips, QStringList({u"6\u00b0 south, 46\u00b0 east of the central meridian"_s,
                                u"Sunspot area in millionths of the solar hemisphere"_s,
                                u"SWPC status \u201cf\u201d: on the visible disk"_s}));

    auto *group = dialog.findChild<QGroupBox *>();
    QVERIFY(group);
    QCOMPARE(group->title(), u"External viewers"_s);
    // Counted inside the group box, so a button placed elsewhere on the card, such as the close
    // button, is not included.
    QCOMPARE(group->findChildren<QPushButton *>().size(), 5);

    QVERIFY(named<QTextBrowser>(dialog, u"note"_s)->openExternalLinks());
    QVERIFY(named<QTextBrowser>(dialog, u"note"_s)->isReadOnly());
    QCOMPARE(named<QTextBrowser>(dialog, u"note"_s)->maximumHeight(), 90);
    QCOMPARE(
        named<QTextBrowser>(dialog, u"note"_s)->toPlainText(),
        u"Magnetograms and multi-day region history are hosted by SolarMonitor / SDO / SWPC. Use the buttons "
        u"above to open the live viewers for this active region."_s);
    QCOMPARE(named<QPushButton>(dialog, u"close_btn"_s)->text(), u"Close"_s);
}

void TestRegionDetailDialog::viewer_buttons_open_their_addresses_and_keep_the_card_open()
{
    QList<QUrl> opened;
    // The third region and not the first: the links must follow the record handed in, here AR
    // 4479, and not the top of the list.
    RegionDetailDialog dialog(m_fetch.regions[2], m_fetch.day, Settings(), nullptr,
                              [&opened](const QUrl &url) { opened << url; });
    dialog.show();
    QStringList texts;
    // Text and click come in the same pass, so opened[i] is the address behind texts[i].
    for (QPushButton *button : dialog.findChildren<QPushButton *>(u"viewer_btn"_s)) {
        texts << button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(texts, QStringList({u"SolarMonitor - AR 4479"_s, u"SDO Data (AIA / HMI)"_s,
                                 u"HMI Latest Magnetograms"_s, u"SWPC Solar Region Summary"_s,
                                 u"SWPC Solar Synoptic Map"_s}));
    // Checked before the indexing below, which needs all five addresses to be there.
    QCOMPARE(opened.size(), 5);
    QCOMPARE(opened[0].toString(QUrl::FullyEncoded),
             u"https://www.solarmonitor.org/index.php?date=20260626&region=4479"_s);
    QCOMPARE(opened[2].toString(), u"https://jsoc.stanford.edu/hmi_latest"_s);
    QCOMPARE(opened[3].toString(), u"https://www.swpc.noaa.gov/products/solar-region-summary"_s);
    // Opening a viewer must not close the card, so that several can be opened from it in turn.
    QVERIFY(dialog.isVisible());
}

// A QLabel left at its default format guesses from the text whether it is rich text, and would
// render these tags: a bold number, or an image in place of the status.
void TestRegionDetailDialog::feed_markup_is_shown_as_text()
{
    const std::optional<RegionRecord> record =
        parse_region_record(R"({"region":"<b>12</b>","status":"<img src='x.png'>"})");
    QVERIFY(record);
    RegionDetailDialog dialog(*record, std::nullopt, Settings(), nullptr, [](const QUrl &) {});
    QCOMPARE(named<QLabel>(dialog, u"title"_s)->text(), u"NOAA AR <b>12</b>"_s);
    // text() returns the string as it was set, whatever the format, so the comparison above would
    // pass even for rendered markup. The format is what proves that the tags are shown as
    // characters.
    QCOMPARE(named<QLabel>(dialog, u"title"_s)->textFormat(), Qt::PlainText);
    for (QLabel *label : dialog.findChildren<QLabel *>(u"val"_s))
        QCOMPARE(label->textFormat(), Qt::PlainText);
    // Neither the caller nor the record gives a day, so the line keeps its prefix and ends in a
    // dash.
    QCOMPARE(named<QLabel>(dialog, u"observed"_s)->text(), u"Observed: -"_s);
}

// Close counts as accepting, not as rejecting, and hides the dialog as QDialog::accept does. The
// result is what tells the two apart afterwards.
void TestRegionDetailDialog::close_accepts()
{
    RegionDetailDialog dialog(m_fetch.regions.front(), m_fetch.day, Settings(), nullptr, [](const QUrl &) {});
    dialog.show();
    QTest::mouseClick(named<QPushButton>(dialog, u"close_btn"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

// Labels and buttons need a full QApplication, unlike a test of the card's data alone.
QTEST_MAIN(TestRegionDetailDialog)
#include "tst_regiondetaildialog.moc"
