#include "pulse.h"

// Qt
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

// std
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>

// Local
#include "engine.h"
#include "gifassembly.h"
#include "imageops.h"
#include "sourceimage.h"

namespace Pulse {

using Engine::fail;
using Engine::TwoPi;

namespace {

constexpr double MinLimit = 0.01;
constexpr double MaxLimit = 4.0;
constexpr int MinimumEdge = 32;

double clampedLimit(double value)
{
    if (value > MaxLimit)
        return MaxLimit;
    // Written this way round so that not-a-number lands on the lower limit too.
    return value >= MinLimit ? value : MinLimit;
}

// The byte that each stored colour byte becomes at this brightness.
std::array<uchar, 256> brightnessTable(double brightness)
{
    std::array<uchar, 256> table {};
    for (int byte = 0; byte < 256; ++byte) {
        const double value = std::min(byte * brightness + 0.5, 255.0);
        table[size_t(byte)] = uchar(value >= 0 ? value : 0);
    }
    return table;
}

} // namespace

Ranges orderedRanges(double minScale, double maxScale, double minBright, double maxBright)
{
    // Clamping first gives the same pairs as ordering first, since clamping keeps order, and
    // it lets a not-a-number limit become 0.01 before the comparison.
    const auto ordered = [](double a, double b) {
        a = clampedLimit(a);
        b = clampedLimit(b);
        return std::pair<double, double>(std::min(a, b), std::max(a, b));
    };
    Ranges ranges;
    std::tie(ranges.lowScale, ranges.highScale) = ordered(minScale, maxScale);
    std::tie(ranges.lowBright, ranges.highBright) = ordered(minBright, maxBright);
    return ranges;
}

int frameCount(int fps, double durationSeconds)
{
    // Capped so that an absurd product cannot overflow the conversion.
    const double rounded = std::min(fps * durationSeconds + 0.5, double(INT_MAX));
    return rounded >= 1 ? int(rounded) : 1;
}

FrameLook frameLook(const Ranges &ranges, int index, int frameCount)
{
    const double phase = double(index) / double(frameCount);
    const double swing = (std::sin(TwoPi * phase) + 1.0) * 0.5;
    FrameLook look;
    look.scale = ranges.lowScale + (ranges.highScale - ranges.lowScale) * swing;
    look.brightness = ranges.lowBright + (ranges.highBright - ranges.lowBright) * swing;
    return look;
}

void applyBrightness(QImage &frame, double brightness)
{
    if (frame.isNull())
        return;
    if (frame.format() != QImage::Format_ARGB32_Premultiplied)
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The result depends on the byte alone, so a table of 256 answers does every pixel.
    const std::array<uchar, 256> table = brightnessTable(brightness);
    for (int y = 0; y < frame.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = row[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            row[x] = qRgba(table[size_t(qRed(pixel))], table[size_t(qGreen(pixel))],
                           table[size_t(qBlue(pixel))], alpha);
        }
    }
}

QImage renderFrame(const QImage &frontCanvas, const FrameLook &look, const QColor &backgroundColor)
{
    const double cx = frontCanvas.width() * 0.5;
    const double cy = frontCanvas.height() * 0.5;
    QTransform transform;
    transform.translate(cx, cy);
    transform.scale(look.scale, look.scale);
    transform.translate(-cx, -cy);

    QImage frame = ImageOps::drawTransformed(frontCanvas, transform, backgroundColor,
                                             QPainter::SmoothPixmapTransform);
    applyBrightness(frame, look.brightness);
    return frame;
}

bool generateGif(const QString &frontPath, const QString &outputPath, int fps,
                 double durationSeconds, int sizePx, double minScale, double maxScale,
                 double minBright, double maxBright, const QColor &backgroundColor, QString *err)
{
    if (!QFileInfo::exists(frontPath))
        return fail(err, QStringLiteral("Source image does not exist."));
    // Not-a-number is refused along with 0 and below.
    if (fps <= 0 || !(durationSeconds > 0))
        return fail(err, QStringLiteral("FPS and duration must be > 0."));
    const Ranges ranges = orderedRanges(minScale, maxScale, minBright, maxBright);
    QString magickPath;
    QImage image;
    if (!SourceImage::findImageMagickAndLoad(frontPath, &magickPath, &image, err))
        return false;

    const int count = frameCount(fps, durationSeconds);
    // Transparent margins, so that around the scaled image every frame shows its background.
    const QImage frontCanvas
        = ImageOps::makeSquareCanvas(image, std::max(sizePx, MinimumEdge), Qt::transparent);
    const auto render = [frontCanvas, ranges, count, backgroundColor](int index) {
        return renderFrame(frontCanvas, frameLook(ranges, index, count), backgroundColor);
    };
    return GifAssembly::saveFramesAsGif(count, render, QStringLiteral("gif_pulse_XXXXXX"),
                                        magickPath, fps, outputPath, err);
}

} // namespace Pulse
