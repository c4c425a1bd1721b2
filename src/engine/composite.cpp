/*
 * Renders the composite animation. prepareRun checks a Request, finds ImageMagick, loads the front
 * and back images and builds square canvases of one size. generateGif then hands a per-frame
 * lambda to GifAssembly. Each frame index passes through frameGeometry, which turns the loop phase
 * into a spin angle, yaw and flip squashes and a face, and then through drawFrame, which draws
 * that face's canvas transformed. Window state enters only through the WindowQueries callbacks.
 */
#include "composite.h"

// Qt
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

// Local
#include "backside.h"
#include "engine.h"
#include "gifassembly.h"
#include "imageops.h"

// std
#include <algorithm>
#include <cmath>

namespace Composite {

using Engine::fail;
using Engine::TwoPi;

namespace {

// A turning face never gets narrower than this fraction of its size, so it never vanishes.
constexpr double EdgeOnSquash = 0.08;
// TurningSpan plus EdgeOnSquash is exactly 1.0, so a face-on canvas keeps its full size.
constexpr double TurningSpan = 0.92;

// Requested sizes at or below this fall back to DefaultFrameEdge.
constexpr int SmallestRequestedEdge = 31;
constexpr int DefaultFrameEdge = 256;

// Maps a turn's cosine to a scale: cosine 0.5 gives 0.5 * 0.92 + 0.08 = 0.54, and cosine 0 gives
// 0.08.
double squash(double cosine)
{
    return std::abs(cosine) * TurningSpan + EdgeOnSquash;
}

// Two far half-turns at once cancel out and show the front.
Face faceFor(bool yawBack, bool flipBack)
{
    if (yawBack == flipBack)
        return Face::Front;
    return yawBack ? Face::Back : Face::FlipBack;
}

QImage loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// Mirroring both axes is the same as a 180 degree turn.
QImage turnedHalfway(const QImage &image)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    return image.flipped(Qt::Horizontal | Qt::Vertical);
#else
    return image.mirrored(true, true);
#endif
}

bool checkRequest(const Request &request, QString *err)
{
    if (!QFileInfo::exists(request.frontPath))
        return fail(err, "Front image does not exist.");
    // The frame count is fps times wholeSeconds, and frameGeometry divides by it, so neither may
    // be zero.
    if (request.fps < 1 || request.motion.wholeSeconds < 1)
        return fail(err, "FPS and duration must be > 0.");
    return true;
}

// The back image of the run, or a null image when it has none. Trouble with the back image
// never fails a run; only a wanted simulation that failed is logged.
QImage loadBackImage(const Request &request, const WindowQueries &queries)
{
    // An unset callback counts as no simulation.
    const bool simulate = queries.simulateBackside && queries.simulateBackside();
    QString backError;
    const QString resolvedBackPath = Backside::ensureBackImageForRun(
        request.frontPath, request.backPath, simulate, &backError);
    if (simulate && resolvedBackPath.isEmpty() && !backError.isEmpty() && queries.log)
        queries.log(QStringLiteral("Backside simulation failed: %1").arg(backError));
    // isFile also turns away a path that exists but is a folder; the canvases then reuse the
    // front.
    if (resolvedBackPath.isEmpty() || !QFileInfo(resolvedBackPath).isFile())
        return {};
    return loadImage(resolvedBackPath);
}

Canvases makeCanvases(QImage front, QImage back, const Request &request,
                      const WindowQueries &queries)
{
    if (request.cropToContent) {
        front = ImageOps::cropToContentSmart(front);
        if (!back.isNull())
            back = ImageOps::cropToContentSmart(back);
    }
    const int edge = frameEdge(request.sizePx);
    Canvases canvases;
    canvases.front = ImageOps::makeSquareCanvas(front, edge, request.backgroundColor);
    // With no back image, the yaw's far half shows the front again.
    canvases.back = back.isNull() ? canvases.front
                                  : ImageOps::makeSquareCanvas(back, edge, request.backgroundColor);
    const bool upsideDown = queries.upsideDown && queries.upsideDown();
    // Derived from back, so with no back image, upside-down mode shows the front turned 180
    // degrees.
    canvases.flipBack = upsideDown ? turnedHalfway(canvases.back) : canvases.back;
    return canvases;
}

} // namespace

FrameGeometry frameGeometry(const Motion &motion, int index, int frameCount)
{
    FrameGeometry geometry;
    geometry.phase = double(index) / frameCount;
    if (motion.spin) {
        geometry.rotate = true;
        // For 3 s at 120 degrees per second, frame 27 of 54 has phase 0.5 and angle 1.5 * 120 =
        // 180 degrees; the whole loop turns 360.
        geometry.spinAngle = (motion.wholeSeconds * geometry.phase) * motion.spinDegPerSec;
    }
    bool yawBack = false;
    bool flipBack = false;
    if (motion.yaw) {
        // A NaN fails the comparison and turns nothing, like any rate of 0 or less.
        const double yawRate = motion.yawCycles > 0 ? motion.yawCycles : 0.0;
        // With yawCycles 1, the cosine is negative for phases between 0.25 and 0.75, so the back
        // shows for the middle half of the loop.
        const double cosine = std::cos((yawRate * TwoPi) * geometry.phase);
        geometry.scaleX = squash(cosine);
        yawBack = cosine < 0;
    }
    if (motion.flip) {
        const double flipRate = double(std::max(1, motion.flipCycles));
        const double cosine = std::cos((flipRate * TwoPi) * geometry.phase);
        geometry.scaleY = squash(cosine);
        flipBack = cosine < 0;
    }
    geometry.face = faceFor(yawBack, flipBack);
    return geometry;
}

const QImage &canvasFor(const Canvases &canvases, Face face)
{
    switch (face) {
    case Face::Back:
        return canvases.back;
    case Face::FlipBack:
        return canvases.flipBack;
    case Face::Front:
        break;
    }
    return canvases.front;
}

QImage drawFrame(const Canvases &canvases, const FrameGeometry &geometry,
                 const QColor &backgroundColor)
{
    // The centre is taken from the front; this relies on every canvas having the same size.
    const double cx = canvases.front.width() * 0.5;
    const double cy = canvases.front.height() * 0.5;
    QTransform transform;
    // Read from the last call back: a point is moved so the centre is the origin, squashed,
    // rotated, then moved back. Scaling before rotating would squash along the frame's axes
    // instead.
    transform.translate(cx, cy);
    if (geometry.rotate)
        transform.rotate(geometry.spinAngle, Qt::ZAxis);
    transform.scale(geometry.scaleX, geometry.scaleY);
    transform.translate(-cx, -cy);

    return ImageOps::drawTransformed(canvasFor(canvases, geometry.face), transform, backgroundColor,
                                     QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
}

int frameEdge(int sizePx)
{
    // For example, 31 gives 256 and 32 gives 32.
    return sizePx <= SmallestRequestedEdge ? DefaultFrameEdge : sizePx;
}

bool prepareRun(const Request &request, const WindowQueries &queries, Run *run, QString *err)
{
    if (!checkRequest(request, err))
        return false;
    Run prepared;
    prepared.magickPath = GifAssembly::findImageMagick();
    if (prepared.magickPath.isEmpty())
        return fail(err, "ImageMagick not found (install imagemagick).");
    const QImage front = loadImage(request.frontPath);
    if (front.isNull())
        return fail(err, "Failed to load front image.");

    const QImage back = loadBackImage(request, queries);
    prepared.canvases = makeCanvases(front, back, request, queries);
    // At 18 fps for 3 seconds this is 54 frames.
    prepared.frameCount = request.fps * request.motion.wholeSeconds;
    // A null run checks the request without keeping the result.
    if (run)
        *run = prepared;
    return true;
}

bool generateGif(const Request &request, const WindowQueries &queries, QString *err)
{
    Run run;
    if (!prepareRun(request, queries, &run, err))
        return false;
    // Workers call this concurrently: it reads only what it captured by value.
    const auto render
        = [canvases = run.canvases, motion = request.motion, frameCount = run.frameCount,
           background = request.backgroundColor](int index) {
              return drawFrame(canvases, frameGeometry(motion, index, frameCount), background);
          };
    return GifAssembly::saveFramesAsGif(run.frameCount, render, QStringLiteral("gif_combo_XXXXXX"),
                                        run.magickPath, request.fps, request.outputPath, err);
}

} // namespace Composite
