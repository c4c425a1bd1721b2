#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QString>

// Oscillate: the image rocks about its centre, a flat rotation swinging between plus and minus
// a maximum angle along one sine cycle per loop, upright at the start.
namespace Oscillate {

// fps * wholeSeconds.
int frameCount(int fps, int wholeSeconds);

// The angle of frame `index` of `frameCount` in degrees; positive turns clockwise on screen.
double frameAngle(int index, int frameCount, double maxDegrees);

// One frame: frontCanvas turned about its centre by angleDegrees over backgroundColor.
// Safe to call from several threads at once.
QImage renderFrame(const QImage &frontCanvas, double angleDegrees, const QColor &backgroundColor);

// The whole run: checks, canvas, frames and GIF. False and one message in *err on failure.
bool generateGif(const QString &frontPath, const QString &outputPath, int fps, int wholeSeconds,
                 int sizePx, double maxDegrees, const QColor &backgroundColor,
                 QString *err = nullptr);

} // namespace Oscillate
