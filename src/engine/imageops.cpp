#include "imageops.h"

// Qt
#include <QPainter>

// std
#include <algorithm>

namespace ImageOps {

namespace {

// Zoom percentages closer to 100 than this leave the image as it is.
constexpr double ZoomDeadBand = 0.1;

// The smallest shrink factor; 0 or a negative zoom would otherwise make an empty picture.
constexpr double MinimumZoomScale = 0.01;

// Nearest integer, halves away from zero, for the non-negative values used here; at least 1.
int roundedLength(double value)
{
    return std::max(1, int(value + 0.5));
}

// The bounding box of the pixels whose alpha is above the threshold; empty when there is none.
QRect contentBounds(const QImage &argb, int alphaThreshold)
{
    int left = argb.width();
    int right = -1;
    int top = argb.height();
    int bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) <= alphaThreshold)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage zoomIn(const QImage &image, double zoomPercent)
{
    const double factor = 100.0 / zoomPercent;
    const int cropWidth = roundedLength(image.width() * factor);
    const int cropHeight = roundedLength(image.height() * factor);
    return image.copy((image.width() - cropWidth) / 2, (image.height() - cropHeight) / 2, cropWidth,
                      cropHeight);
}

QImage zoomOut(const QImage &image, double zoomPercent, const QColor &fillColor)
{
    const double scale = zoomPercent > 0 ? zoomPercent / 100.0 : MinimumZoomScale;
    const QImage shrunk
        = image.scaled(roundedLength(image.width() * scale), roundedLength(image.height() * scale),
                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage result(image.size(), QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    result.fill(fillColor);
    QPainter painter(&result);
    painter.drawImage(
        QPoint((image.width() - shrunk.width()) / 2, (image.height() - shrunk.height()) / 2),
        shrunk);
    painter.end();
    return result;
}

} // namespace

QImage makeSquareCanvas(const QImage &image, int edge, const QColor &fillColor)
{
    QImage canvas(edge, edge, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(fillColor);
    if (image.isNull())
        return canvas;

    // Integer fit, aspect kept; an odd spare pixel goes to the right or the bottom.
    const QSize fitted = image.size().scaled(edge, edge, Qt::KeepAspectRatio);
    const QRect target((edge - fitted.width()) / 2, (edge - fitted.height()) / 2, fitted.width(),
                       fitted.height());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image, image.rect());
    painter.end();
    return canvas;
}

QImage drawTransformed(const QImage &canvas, const QTransform &transform,
                       const QColor &backgroundColor, QPainter::RenderHints hints)
{
    QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return frame;
    frame.fill(backgroundColor);
    QPainter painter(&frame);
    painter.setRenderHints(hints);
    painter.setTransform(transform);
    painter.drawImage(QRectF(frame.rect()), canvas, QRectF(canvas.rect()));
    painter.end();
    return frame;
}

QImage cropToContentSmart(const QImage &image, int alphaThreshold)
{
    if (image.isNull())
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect bounds = contentBounds(argb, alphaThreshold);
    if (bounds.isEmpty())
        return argb;
    return argb.copy(bounds);
}

QImage zoomImage(const QImage &image, double zoomPercent, const QColor &fillColor)
{
    if (image.isNull())
        return image;
    // Compared in double precision on purpose: 100.1 - 100 is just under 0.1, so 100.1 is
    // left unchanged.
    const double delta = zoomPercent - 100.0;
    if (delta >= ZoomDeadBand)
        return zoomIn(image, zoomPercent);
    if (delta <= -ZoomDeadBand)
        return zoomOut(image, zoomPercent, fillColor);
    return image;
}

} // namespace ImageOps
