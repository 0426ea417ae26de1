#pragma once

#include <QColor>
#include <QImage>

// The pixels of a picture in the palette's strong colours: a surface drawn, not an empty chart.
inline int colouredPixels(const QImage& picture) {
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            coloured += picture.pixelColor(x, y).hsvSaturation() > 150;
    return coloured;
}
