#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QPainter>

class QTransform;

// Image preparation shared by the generators. Pure: each returns a new image.
namespace ImageOps {

// The image fitted, aspect kept and centred, onto an edge x edge canvas of fillColor
// (Format_ARGB32_Premultiplied).
QImage makeSquareCanvas(const QImage &image, int edge, const QColor &fillColor);

// A new frame of the canvas's size (Format_ARGB32_Premultiplied) filled with backgroundColor,
// with the whole canvas drawn through transform; what the moved canvas leaves uncovered keeps
// backgroundColor. A null image when the frame cannot be allocated.
QImage drawTransformed(const QImage &canvas, const QTransform &transform,
                       const QColor &backgroundColor, QPainter::RenderHints hints);

// The smallest rectangle holding every pixel with alpha above alphaThreshold, in
// Format_ARGB32; the whole image when there is none.
QImage cropToContentSmart(const QImage &image, int alphaThreshold = 8);

// Above 100 cuts out the centre; below 100 shrinks the picture inside a fillColor border;
// within 0.1 of 100 returns the image itself.
QImage zoomImage(const QImage &image, double zoomPercent, const QColor &fillColor);

} // namespace ImageOps
