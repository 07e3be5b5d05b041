// Shared pieces of the view tests: an engine with layers in a temporary folder (from the
// engine's own test support), pictures painted by the renderer, and pixel probes.
#pragma once

#include "grvocx/tests/test_support.h"
#include "grvocx/view/renderer.h"

#include <QImage>
#include <QPicture>

namespace grvocx::view::test
{

using grvocx::test::blockLibrary;
using grvocx::test::EngineTest;

// The window painted into a white picture of the size, through the same renderer as the view.
// recorded: painted on a QPicture first, an engine without glyph caches like a printer's,
// then played onto the picture.
inline QImage paint(Grvocx& engine, const std::vector<int>& layers, const Box& window,
                    QSize size = {200, 200}, const RenderOptions& options = {}, bool recorded = false)
{
    QImage image(size, QImage::Format_RGB32);
    engine.SetBackgroundColor(255, 255, 255);
    Renderer renderer;
    QPicture recording;
    QPainter p;
    if (recorded)
        p.begin(&recording);
    else
        p.begin(&image);
    const ViewTransform t = placeWindow(window, 0, 0, size.width(), size.height());
    renderer.paintBackground(p, engine, image.rect());
    renderer.paintReferences(p, engine, t, options);
    for (int layer : layers)
        renderer.paintLayer(p, engine, layer, t, options);
    p.end();
    if (recorded) {
        image.fill(Qt::white);
        QPainter played(&image);
        played.drawPicture(0, 0, recording);
    }
    return image;
}

inline bool isWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

// Pixels in the rectangle that are not background.
inline int ink(const QImage& image, QRect r)
{
    int n = 0;
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += !isWhite(image.pixel(x, y));
    return n;
}

// The bounding rectangle of all ink (empty when none).
inline QRect inkBounds(const QImage& image)
{
    QRect b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!isWhite(image.pixel(x, y)))
                b = b.united(QRect(x, y, 1, 1));
    return b;
}

} // namespace grvocx::view::test
