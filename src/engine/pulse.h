#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QString>

// Pulse: the image breathes. Its size and brightness swing together between two limits along
// one sine cycle per loop, starting at the middle of both ranges.
namespace Pulse {

// The limits of a run: each pair in order, every value within [0.01, 4].
struct Ranges
{
    double lowScale = 1.0;
    double highScale = 1.0;
    double lowBright = 1.0;
    double highBright = 1.0;
};

// What one frame shows: the canvas scaled about its centre, then brightened.
struct FrameLook
{
    double scale = 1.0;
    double brightness = 1.0;
};

// Orders each pair and clamps every value to [0.01, 4] (not-a-number becomes 0.01); limits
// given the wrong way round behave like the same limits in order.
Ranges orderedRanges(double minScale, double maxScale, double minBright, double maxBright);

// fps * durationSeconds, rounded with halves away from zero, and at least 1.
int frameCount(int fps, double durationSeconds);

// The scale and brightness of frame `index` of `frameCount`.
FrameLook frameLook(const Ranges &ranges, int index, int frameCount);

// Multiplies the three stored colour bytes (premultiplied values) of every pixel whose alpha
// is not 0 by `brightness`, rounded and capped at 255, not at the pixel's alpha. `frame` is
// in Format_ARGB32_Premultiplied.
void applyBrightness(QImage &frame, double brightness);

// One frame: frontCanvas scaled about its centre over backgroundColor, then brightened as a
// whole, background included. Safe to call from several threads at once.
QImage renderFrame(const QImage &frontCanvas, const FrameLook &look, const QColor &backgroundColor);

// The whole run: checks, canvas, frames and GIF. False and one message in *err on failure.
bool generateGif(const QString &frontPath, const QString &outputPath, int fps,
                 double durationSeconds, int sizePx, double minScale, double maxScale,
                 double minBright, double maxBright, const QColor &backgroundColor,
                 QString *err = nullptr);

} // namespace Pulse
