// The Radio Map's coastline resource: the file the build drew reads whole,
// and a damaged one is refused rather than drawn in part.

#include "core/radio/coastline.h"

#include "tests/support/loopbackserver.h"

#include <QFile>
#include <QtTest/QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vantrel;

namespace {

QByteArray built_file()
{
    QFile file(QStringLiteral(VANTREL_COASTLINE_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestCoastline final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void built_file_reads();
    void damaged_refused_data();
    void damaged_refused();
};

void TestCoastline::built_file_reads()
{
    const std::optional<Coastline> coastline = parse_coastline(built_file());
    QVERIFY(coastline);
    std::size_t points = 0;
    bool gibraltar = false;
    for (const auto &line : *coastline) {
        QVERIFY(line.size() >= 2);
        points += line.size();
        for (const GeoPoint &point : line)
            gibraltar = gibraltar || (std::abs(point.lat - 36.1) < 0.2 && std::abs(point.lon + 5.35) < 0.2);
    }
    // Simplified for a fast paint, yet every continent's outline is there.
    QVERIFY2(points > 10000 && points < 100000, qPrintable(QString::number(points)));
    QVERIFY(gibraltar);
}

void TestCoastline::damaged_refused_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray whole = built_file();
    // One polyline of two points, the second at 180.01 E (18001 hundredths).
    const QByteArray out_of_range = QByteArray("VCOAST1\n") + QByteArray::fromHex("01000000"
                                                                                  "0200"
                                                                                  "00000000"
                                                                                  "5146"
                                                                                  "0000");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another file") << QByteArray("PNG\x0d\x0a", 5) + whole.mid(5);
    QTest::newRow("cut short") << whole.left(whole.size() - 3);
    QTest::newRow("trailing bytes") << whole + QByteArray(1, '\0');
    QTest::newRow("longitude past 180") << out_of_range;
}

void TestCoastline::damaged_refused()
{
    QFETCH(QByteArray, data);
    QVERIFY(!parse_coastline(data));
}

QTEST_GUILESS_MAIN(TestCoastline)
#include "tst_coastline.moc"
