#pragma once

// Qt
#include <QColor>
#include <QImage>

// Image preparation shared by the generators. Pure: each returns a new image.
namespace ImageOps {

// The image fitted, aspect kept and centred, onto an edge x edge canvas of fillColor
// (Format_ARGB32_Premultiplied).
QImage makeSquareCanvas(const QImage &image, int edge, const QColor &fillColor);

// The smallest rectangle holding every pixel with alpha above alphaThreshold, in
// Format_ARGB32; the whole image when there is none.
QImage cropToContentSmart(const QImage &image, int alphaThreshold = 8);

// Above 100 cuts out the centre; below 100 shrinks the picture inside a fillColor border;
// within 0.1 of 100 returns the image itself.
QImage zoomImage(const QImage &image, double zoomPercent, const QColor &fillColor);

} // namespace ImageOps
