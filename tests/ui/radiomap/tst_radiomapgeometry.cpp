// The Radio Map's layout and its latitude/longitude <-> pixel mapping, at
// the default size, a wide and a tall window.

#include "ui/radiomap/radiomapgeometry.h"

#include <QtTest/QTest>

#include <cmath>

using namespace vantrel;

class TestRadioMapGeometry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_and_mapping_data();
    void layout_and_mapping();
};

void TestRadioMapGeometry::layout_and_mapping_data()
{
    QTest::addColumn<QSize>("window");

    QTest::newRow("default") << QSize(760, 470);
    QTest::newRow("wide") << QSize(1920, 1080);
    QTest::newRow("tall") << QSize(500, 900);
}

void TestRadioMapGeometry::layout_and_mapping()
{
    QFETCH(QSize, window);

    const RadioMapGeometry geometry(window);
    const QRect map = geometry.map();
    // Equirectangular: twice as wide as high, inside the window, under the
    // title, with the legend and the status line under it in that order.
    QCOMPARE(map.width(), 2 * map.height());
    QVERIFY(QRect(QPoint(0, 0), window).contains(map));
    QVERIFY(geometry.title().bottom() <= map.top());
    QVERIFY(map.bottom() < geometry.legend_bar().top());
    QVERIFY(geometry.legend_bar().bottom() <= geometry.legend_labels().top());
    QVERIFY(geometry.legend_labels().bottom() < geometry.status().top());
    QVERIFY(geometry.status().bottom() <= window.height());
    // Either the width or the height is used up, less the margins.
    QVERIFY(map.width() >= window.width() - 18 || geometry.status().bottom() >= window.height() - 10);

    QCOMPARE(geometry.to_pixel({90, -180}), QPointF(map.topLeft()));
    QCOMPARE(geometry.to_pixel({-90, 180}), QPointF(map.left() + map.width(), map.top() + map.height()));
    QCOMPARE(geometry.to_pixel({0, 0}),
             QPointF(map.left() + map.width() / 2.0, map.top() + map.height() / 2.0));
    for (const GeoPoint point : {GeoPoint{52.52, 13.40}, GeoPoint{-33.87, -70.65}, GeoPoint{0.0, 179.9}}) {
        const std::optional<GeoPoint> back = geometry.to_geo(geometry.to_pixel(point));
        QVERIFY(back);
        QVERIFY(std::abs(back->lat - point.lat) < 1e-9 && std::abs(back->lon - point.lon) < 1e-9);
    }
    QVERIFY(!geometry.to_geo(QPointF(map.left() - 1, map.center().y())));
    QVERIFY(!geometry.to_geo(QPointF(map.center().x(), map.top() + map.height() + 1)));

    QCOMPARE(geometry.legend_x(5), geometry.legend_bar().left());
    QCOMPARE(geometry.legend_x(35), geometry.legend_bar().right());
    QCOMPARE(geometry.legend_x(20), geometry.legend_bar().center().x());
    QCOMPARE(geometry.legend_x(2), geometry.legend_bar().left());
}

QTEST_GUILESS_MAIN(TestRadioMapGeometry)
#include "tst_radiomapgeometry.moc"
