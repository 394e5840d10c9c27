// The class colours of each surface: the monitor's named colours, and the
// plot colours that the graph, its flare marks and History share.

#include "core/display/classcolours.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestClassColours final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colour_of_each_surface_data();
    void colour_of_each_surface();
};

// One row for each side of each boundary, built from the flux as a reading is.
void TestClassColours::colour_of_each_surface_data()
{
    QTest::addColumn<double>("flux");
    QTest::addColumn<QByteArray>("monitor");
    QTest::addColumn<QByteArray>("plot");

    QTest::newRow("A") << 5e-08 << "lightblue"_ba << "#00e5ff"_ba;
    QTest::newRow("B9.9") << 9.9e-07 << "lightblue"_ba << "#00e5ff"_ba;
    QTest::newRow("C1.0") << 1e-06 << "yellow"_ba << "#ffeb3b"_ba;
    QTest::newRow("C9.9") << 9.9e-06 << "yellow"_ba << "#ffeb3b"_ba;
    QTest::newRow("M1.0") << 1e-05 << "orange"_ba << "#ff9800"_ba;
    QTest::newRow("M9.9") << 9.9e-05 << "orange"_ba << "#ff9800"_ba;
    QTest::newRow("X1.0") << 1e-04 << "red"_ba << "#ff3131"_ba;
    QTest::newRow("X4.9") << 4.9e-04 << "red"_ba << "#ff3131"_ba;
    QTest::newRow("X5.0") << 5e-04 << "#66FF33"_ba << "#66FF33"_ba;
    QTest::newRow("X9.9") << 9.9e-04 << "#66FF33"_ba << "#66FF33"_ba;
    QTest::newRow("X10.0") << 1e-03 << "#66FF33"_ba << "#66FF33"_ba;
    QTest::newRow("X49.9") << 4.99e-03 << "#66FF33"_ba << "#66FF33"_ba;
    QTest::newRow("X50.0") << 5e-03 << "#ff00ff"_ba << "#ff00ff"_ba;
    QTest::newRow("X120.0") << 1.2e-02 << "#ff00ff"_ba << "#ff00ff"_ba;
}

void TestClassColours::colour_of_each_surface()
{
    QFETCH(double, flux);
    QFETCH(QByteArray, monitor);
    QFETCH(QByteArray, plot);
    const FlareClass flare_class = FlareClass::from_flux(flux);
    QCOMPARE(QByteArray(monitor_class_colour(flare_class)), monitor);
    QCOMPARE(QByteArray(plot_class_colour(flare_class.level())), plot);
}

QTEST_GUILESS_MAIN(TestClassColours)
#include "tst_classcolours.moc"
