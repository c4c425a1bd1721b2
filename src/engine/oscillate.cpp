/*
 * Builds the rocking animation. generateGif checks its arguments, finds ImageMagick and loads the
 * source, centres the picture on a square canvas of backgroundColor at least 32 pixels on an edge,
 * then hands a render callback to GifAssembly::saveFramesAsGif. The callback holds its own copies
 * of the canvas and settings. It maps a frame index to an angle through frameAngle and that angle
 * to an image through renderFrame, so each frame depends only on its index.
 */
#include "oscillate.h"

// Qt
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

// std
#include <algorithm>
#include <climits>
#include <cmath>

// Local
#include "engine.h"
#include "gifassembly.h"
#include "imageops.h"
#include "sourceimage.h"

namespace Oscillate {

using Engine::fail;
using Engine::TwoPi;

namespace {

// Floor on the canvas edge: a sizePx below it, zero or negative included, still gives a 32 x 32
// canvas.
constexpr int MinimumEdge = 32;

} // namespace

int frameCount(int fps, int wholeSeconds)
{
    // Computed wide and capped so that an absurd product cannot overflow.
    return int(std::min<qint64>(qint64(fps) * wholeSeconds, INT_MAX));
}

double frameAngle(int index, int frameCount, double maxDegrees)
{
    // Phase runs from 0 up to just under 1, so one loop is exactly one sine cycle and the last
    // frame stops short of repeating the first. With 20 frames and maxDegrees 15, frame 5 is +15,
    // frame 10 is about 0 and frame 15 is -15.
    const double phase = double(index) / double(frameCount);
    return std::sin(TwoPi * phase) * maxDegrees;
}

QImage renderFrame(const QImage &frontCanvas, double angleDegrees, const QColor &backgroundColor)
{
    const double cx = frontCanvas.width() * 0.5;
    const double cy = frontCanvas.height() * 0.5;
    QTransform transform;
    // Translate, rotate, translate back, in that order, so the turn pivots on the canvas centre
    // rather than its top-left corner.
    transform.translate(cx, cy);
    transform.rotate(angleDegrees);
    transform.translate(-cx, -cy);
    // Corners uncovered by the turn get backgroundColor, the same colour as the canvas margin.
    return ImageOps::drawTransformed(frontCanvas, transform, backgroundColor,
                                     QPainter::SmoothPixmapTransform);
}

bool generateGif(const QString &frontPath, const QString &outputPath, int fps, int wholeSeconds,
                 int sizePx, double maxDegrees, const QColor &backgroundColor, QString *err)
{
    if (!QFileInfo::exists(frontPath))
        return fail(err, QStringLiteral("Source image does not exist."));
    if (fps <= 0 || wholeSeconds <= 0)
        return fail(err, QStringLiteral("FPS and duration must be > 0."));
    QString magickPath;
    QImage image;
    if (!SourceImage::findImageMagickAndLoad(frontPath, &magickPath, &image, err))
        return false;

    const int count = frameCount(fps, wholeSeconds);
    const QImage frontCanvas
        = ImageOps::makeSquareCanvas(image, std::max(sizePx, MinimumEdge), backgroundColor);
    const auto render = [frontCanvas, count, maxDegrees, backgroundColor](int index) {
        return renderFrame(frontCanvas, frameAngle(index, count, maxDegrees), backgroundColor);
    };
    return GifAssembly::saveFramesAsGif(count, render, QStringLiteral("gif_osc_XXXXXX"), magickPath,
                                        fps, outputPath, err);
}

} // namespace Oscillate
