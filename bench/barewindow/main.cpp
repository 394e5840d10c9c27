// vantrel-bare-window: the least a Qt Widgets program does to map a window,
// built against the same Qt as the monitor. `vantrel-measure startup` times it
// beside the monitor, so that the monitor's start-up reads as a ratio the
// machine's speed and load move little.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // The monitor's title: the measure finds both windows the same way.
    window.setWindowTitle(QStringLiteral("GOES X-ray Flux - LIVE Vantrel"));
    window.resize(420, 360);
    window.show();
    return app.exec();
}
