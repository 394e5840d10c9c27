#pragma once

#include "ui/graph/fluxgraphwindow.h"

#include <QImage>
#include <QSize>

// The graph window painted at `size` into an image on black. Only ui/ tests
// include it: it needs the widget library.
inline QImage render_graph(vantrel::FluxGraphWindow &window, QSize size = QSize(480, 240))
{
    window.resize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    window.render(&image);
    return image;
}
