#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QString>

// The axis a globe turns about. Passed as an int from the window; keep the numbers.
enum GlobeAxis {
    GlobeAxisHorizontal = 0,
    GlobeAxisVertical = 1,
    GlobeAxisTumble = 2,
};

// The image wrapped on a sphere seen straight on (no perspective), shaded by depth and turning
// about one axis. A texture is an equirectangular map of the whole sphere in straight ARGB:
// column 0 at longitude -pi, the last column at +pi, row 0 (top) at latitude -pi/2, the last
// row at +pi/2. Everything here is pure and safe to call from several threads at once.
namespace Globe {

// Straight ARGB colour at (lon, lat), lon in -pi..pi, lat in -pi/2..pi/2, bilinearly sampled.
// The near hemisphere (|lon| <= pi/2) shows the front texture; the far one shows the back
// texture's middle half, or the front's outer quarters when there is no back, so the front
// wraps once around. emptyColor where there is no texture or all four texels are clear; texels
// are mixed alpha-weighted, and a partly clear sample is laid over an opaque emptyColor.
QRgb sampleTexture(const QImage &frontTexture, const QImage &backTexture, double lon, double lat,
                   const QColor &emptyColor);

// One size x size frame (Format_ARGB32_Premultiplied) of fillColor with the sphere, turned by
// angleDeg about axis, drawn over the disc of radius size / 2 (rim included). Shading follows
// the turned point's depth, clamped to 0.75..1. Only fillColor when frontTexture is null.
QImage renderFrame(const QImage &frontTexture, const QImage &backTexture, double angleDeg, int size,
                   const QColor &fillColor, const QColor &emptyColor, int axis);

// The frame edge for a requested size: 63 and below mean 512.
int frameEdge(int sizePx);

// Degrees between consecutive frames for `rotations` turns over frameCount frames.
double angleStep(double rotations, int frameCount);

struct Textures
{
    QImage front; // never null after a successful load
    QImage back; // null when the run has no back image
};

// Loads both textures in Format_ARGB32 and zooms them when zoomPercent is more than 0.1 away
// from 100. Only the front must load; a missing or unreadable back is no error.
bool loadTextures(const QString &frontPath, const QString &backPath, double zoomPercent,
                  const QColor &backgroundColor, Textures *textures, QString *err = nullptr);

// The whole run: checks its inputs, loads the textures, renders fps * wholeSeconds frames of
// `rotations` turns and has them assembled into the GIF at outputPath.
bool generateGif(const QString &frontPath, const QString &backPath, const QString &outputPath,
                 int fps, int wholeSeconds, int sizePx, double rotations, double zoomPercent,
                 int axis, const QColor &backgroundColor, QString *err = nullptr);

} // namespace Globe
