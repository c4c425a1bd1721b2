/*
 * Turns an image into a GIF of a textured sphere spinning about one of three axes. generateGif
 * checks its inputs and finds ImageMagick, then loadTextures decodes the front and optional back
 * images by content, converts them to Format_ARGB32 and zooms them. A lambda holding the textures
 * is handed to GifAssembly::saveFramesAsGif, which calls renderFrame once per frame index on
 * worker threads. renderFrame fills the frame and runs one compile-time axis version of
 * renderRows. For each pixel inside the disc it finds the point on the unit sphere, turns it,
 * takes its longitude and latitude, samples a texture bilinearly, shades it by depth and stores it
 * premultiplied.
 */
#include "globe.h"

// Qt
#include <QFileInfo>
#include <QImageReader>

// Local
#include "engine.h"
#include "gifassembly.h"
#include "imageops.h"

// std
#include <algorithm>
#include <array>
#include <cmath>

using Engine::fail;

namespace {

constexpr double kTwoPi = Engine::TwoPi;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegreesToRadians = 0.017453292519943295;
// The lowest brightness factor depthShade returns, so no pixel is darkened below 75%.
constexpr double kDarkestShade = 0.75;
// Requested edges below this fall back to kDefaultEdge.
constexpr int kSmallestEdge = 64;
constexpr int kDefaultEdge = 512;

// Texels are read straight off the scan lines, which needs one known 32-bit layout.
QImage asArgb32(const QImage &image)
{
    // Images that are already ARGB32 or null are returned as they are, so textures converted by
    // loadTextures are not converted again for each frame.
    if (image.isNull() || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

int roundHalfUp(double value)
{
    // Adding 0.5 and truncating rounds halves up only for non-negative values, which is all that
    // callers pass: 127.5 becomes 128.
    return static_cast<int>(value + 0.5);
}

// Keeps a texel coordinate inside 0..last so that no input can read outside the texture;
// NaN ends up at 0.
double clampCoordinate(double value, int last)
{
    // One test sends negatives, zero and NaN to 0.
    if (!(value > 0.0))
        return 0.0;
    return std::min(value, static_cast<double>(last));
}

// Texels next to transparency: each colour counts by its alpha, so a clear texel's colour (black,
// in a typical logo) cannot darken the edge. On an opaque empty colour the sample is laid over
// it, so the sphere stays solid: the GIF's one-bit transparency would punch a partly transparent
// pixel out as a hole.
QRgb mixSoftEdge(const std::array<QRgb, 4> &texels, const std::array<double, 4> &weights,
                 QRgb emptyColor)
{
    // The bilinear weights add up to 1, so alpha ends in 0..255.
    double alpha = 0.0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    for (size_t i = 0; i < texels.size(); ++i) {
        const double weight = weights[i] * qAlpha(texels[i]);
        alpha += weight;
        red += weight * qRed(texels[i]);
        green += weight * qGreen(texels[i]);
        blue += weight * qBlue(texels[i]);
    }
    // red, green and blue are now premultiplied, times 255.
    if (qAlpha(emptyColor) == 255) {
        // behind is how much of emptyColor shows through. For example, one white texel with alpha
        // 255 and one clear texel, each weighted 0.5, over opaque black give alpha 127.5, red
        // 127.5*255 and behind 127.5, so the channel comes out as 128.
        const double behind = 255.0 - alpha;
        return qRgb(roundHalfUp((red + behind * qRed(emptyColor)) / 255.0),
                    roundHalfUp((green + behind * qGreen(emptyColor)) / 255.0),
                    roundHalfUp((blue + behind * qBlue(emptyColor)) / 255.0));
    }
    const int roundedAlpha = roundHalfUp(alpha);
    // This test also keeps the division below from running with an alpha of 0.
    if (roundedAlpha == 0)
        return qRgba(0, 0, 0, 0);
    return qRgba(roundHalfUp(red / alpha), roundHalfUp(green / alpha), roundHalfUp(blue / alpha),
                 roundedAlpha);
}

QRgb bilinear(const QImage &texture, double lon, double lat, QRgb emptyColor)
{
    const int lastX = texture.width() - 1;
    const int lastY = texture.height() - 1;
    // Longitude -pi..pi maps to columns 0..lastX. With width 512 and lon 0, u is 255.5, so columns
    // 255 and 256 each get weight 0.5.
    const double u = clampCoordinate((lon + kPi) / kTwoPi * lastX, lastX);
    const double v = clampCoordinate((lat + kHalfPi) / kPi * lastY, lastY);
    const int x0 = static_cast<int>(u);
    const int y0 = static_cast<int>(v);
    // At the last column or row the same texel is read twice. Samples never wrap from +pi back to
    // column 0.
    const int x1 = std::min(x0 + 1, lastX);
    const int y1 = std::min(y0 + 1, lastY);
    const double fx = u - x0;
    const double fy = v - y0;

    const auto *row0 = reinterpret_cast<const QRgb *>(texture.constScanLine(y0));
    const auto *row1 = reinterpret_cast<const QRgb *>(texture.constScanLine(y1));
    const QRgb t00 = row0[x0];
    const QRgb t10 = row0[x1];
    const QRgb t01 = row1[x0];
    const QRgb t11 = row1[x1];
    if (qAlpha(t00) == 0 && qAlpha(t10) == 0 && qAlpha(t01) == 0 && qAlpha(t11) == 0)
        return emptyColor;

    const double w00 = (1.0 - fx) * (1.0 - fy);
    const double w10 = fx * (1.0 - fy);
    const double w01 = (1.0 - fx) * fy;
    const double w11 = fx * fy;
    // If all four texels are opaque, a plain weighted average is used and no alpha division is
    // needed.
    if (qAlpha(t00) == 255 && qAlpha(t10) == 255 && qAlpha(t01) == 255 && qAlpha(t11) == 255) {
        const auto mix = [&](int (*channel)(QRgb)) {
            return roundHalfUp(channel(t00) * w00 + channel(t10) * w10 + channel(t01) * w01
                               + channel(t11) * w11);
        };
        return qRgb(mix(qRed), mix(qGreen), mix(qBlue));
    }
    return mixSoftEdge({ t00, t10, t01, t11 }, { w00, w10, w01, w11 }, emptyColor);
}

// Both textures already in Format_ARGB32 (or null).
QRgb sampleArgb32(const QImage &front, const QImage &back, double lon, double lat, QRgb emptyColor)
{
    const QImage *texture = &front;
    // The far hemisphere is |lon| > pi/2. Without a back texture, the front is sampled at the
    // unchanged lon, which falls in its outer quarters.
    const bool farSide = lon < -kHalfPi || lon > kHalfPi;
    if (farSide && !back.isNull()) {
        // Puts the back texture's centre opposite the front's.
        texture = &back;
        // Shifting by pi and wrapping brings the far side into the back's middle half: lon 2.0
        // becomes -1.14, and lon -2.0 becomes -5.14 and then 1.14.
        lon -= kPi;
        if (lon < -kPi)
            lon += kTwoPi;
    }
    if (texture->isNull())
        return emptyColor;
    return bilinear(*texture, lon, lat, emptyColor);
}

double depthShade(double turnedZ)
{
    // The absolute value makes both signs of z shade alike. Values under kDarkestShade are raised
    // to it.
    return std::clamp(std::abs(turnedZ), kDarkestShade, 1.0);
}

QRgb shade(QRgb colour, double k)
{
    // Only the colour channels are scaled; alpha is kept.
    return qRgba(roundHalfUp(qRed(colour) * k), roundHalfUp(qGreen(colour) * k),
                 roundHalfUp(qBlue(colour) * k), qAlpha(colour));
}

struct Point
{
    double x;
    double y;
    double z;
};

// The frame's turn, worked out once per frame.
struct Turn
{
    explicit Turn(double angleDeg)
        : a(angleDeg * kDegreesToRadians)
        , c(std::cos(a))
        , s(std::sin(a))
        , ch(std::cos(a / 2))
        , sh(std::sin(a / 2))
    { }
    // The angle is stored in radians. ch and sh are the cosine and sine of half the angle, which
    // only the tumble turn uses.
    double a;
    double c;
    double s;
    double ch;
    double sh;
};

template<int Axis>
Point turned(const Turn &t, double x, double y, double z)
{
    // The vertical axis turns in the y-z plane and keeps x. The horizontal axis (last branch)
    // turns in the x-z plane and keeps y. Tumble first turns by a in x-z, then by a/2 in y-z using
    // the new z.
    if constexpr (Axis == GlobeAxisVertical) {
        return { x, y * t.c - z * t.s, y * t.s + z * t.c };
    } else if constexpr (Axis == GlobeAxisTumble) {
        const double z1 = x * t.s + z * t.c;
        return { x * t.c - z * t.s, y * t.ch - z1 * t.sh, y * t.sh + z1 * t.ch };
    } else {
        return { x * t.c - z * t.s, y, x * t.s + z * t.c };
    }
}

// Rounding can push a turned coordinate a hair past 1, where asin gives NaN.
double clampUnit(double value)
{
    return std::clamp(value, -1.0, 1.0);
}

struct FrameScene
{
    QImage front;
    QImage back;
    QRgb emptyColor;
    Turn turn;
    double radius;
};

template<int Axis>
void renderRow(const FrameScene &scene, int row, QRgb *out, int size)
{
    const double r = scene.radius;
    // dy is the row's offset from the centre. With size 512 and r 256, row 0 gives dy -256 and y
    // -1.
    const double dy = row - r;
    const double y = dy / r;
    // About the horizontal axis the turned point keeps its height, so the latitude is the row's.
    const double rowLat = Axis == GlobeAxisHorizontal ? std::asin(y) : 0.0;
    const double rest = r * r - dy * dy;
    for (int j = 0; j < size; ++j) {
        const double dx = j - r;
        // This is r² - dx² - dy². It is negative outside the disc and 0 on the rim, so rim pixels
        // are drawn.
        const double depth2 = rest - dx * dx;
        if (depth2 < 0.0)
            continue; // outside the disc: keeps the fill
        // The point is scaled to the unit sphere, with z facing the viewer.
        const Point p = turned<Axis>(scene.turn, dx / r, y, std::sqrt(depth2) / r);
        const double lat = Axis == GlobeAxisHorizontal ? rowLat : std::asin(clampUnit(p.y));
        const QRgb sampled
            = sampleArgb32(scene.front, scene.back, std::atan2(p.x, p.z), lat, scene.emptyColor);
        const QRgb colour = shade(sampled, depthShade(p.z));
        // The frame is premultiplied; the sampled colour is straight.
        out[j] = qAlpha(colour) == 255 ? colour : qPremultiply(colour);
    }
}

template<int Axis>
void renderRows(const FrameScene &scene, QImage &frame)
{
    // The frame is square, so its height is also the width passed to each row.
    const int size = frame.height();
    for (int i = 0; i < size; ++i)
        renderRow<Axis>(scene, i, reinterpret_cast<QRgb *>(frame.scanLine(i)), size);
}

QImage loadImage(const QString &path)
{
    QImageReader reader(path);
    // The format is chosen from the file content, not from the extension.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

namespace Globe {

QRgb sampleTexture(const QImage &frontTexture, const QImage &backTexture, double lon, double lat,
                   const QColor &emptyColor)
{
    // The public entry point converts both textures on every call, so callers may pass any format.
    return sampleArgb32(asArgb32(frontTexture), asArgb32(backTexture), lon, lat, emptyColor.rgba());
}

QImage renderFrame(const QImage &frontTexture, const QImage &backTexture, double angleDeg, int size,
                   const QColor &fillColor, const QColor &emptyColor, int axis)
{
    QImage frame(size, size, QImage::Format_ARGB32_Premultiplied);
    // The frame is filled before the early return, so a missing texture still gives a frame of
    // fillColor. The frame is null when size is 0 or less, or when allocation fails.
    frame.fill(fillColor);
    if (frontTexture.isNull() || frame.isNull())
        return frame;

    const FrameScene scene { asArgb32(frontTexture), asArgb32(backTexture), emptyColor.rgba(),
                             Turn(angleDeg), size / 2.0 };
    switch (axis) {
    case GlobeAxisVertical:
        renderRows<GlobeAxisVertical>(scene, frame);
        break;
    case GlobeAxisTumble:
        renderRows<GlobeAxisTumble>(scene, frame);
        break;
    // Any axis value not listed here renders as horizontal.
    default:
        renderRows<GlobeAxisHorizontal>(scene, frame);
        break;
    }
    return frame;
}

int frameEdge(int sizePx)
{
    // 63 gives 512, 64 stays 64.
    return sizePx >= kSmallestEdge ? sizePx : kDefaultEdge;
}

double angleStep(double rotations, int frameCount)
{
    // One rotation over 24 frames gives 15 degrees. The last frame is at 345 degrees, so the loop
    // repeats without a duplicated frame.
    return rotations * 360 / frameCount;
}

bool loadTextures(const QString &frontPath, const QString &backPath, double zoomPercent,
                  const QColor &backgroundColor, Textures *textures, QString *err)
{
    const QImage front = loadImage(frontPath);
    if (front.isNull())
        return fail(err, "Failed to load front texture image.");

    Textures loaded;
    loaded.front = front.convertToFormat(QImage::Format_ARGB32);
    // A back image is tried only when a path is given and the file exists. If it fails to load,
    // back stays null without an error.
    if (!backPath.isEmpty() && QFileInfo::exists(backPath)) {
        const QImage back = loadImage(backPath);
        if (!back.isNull())
            loaded.back = back.convertToFormat(QImage::Format_ARGB32);
    }
    if (std::abs(zoomPercent - 100.0) > 0.1) {
        // The result is converted again so that bilinear can rely on the ARGB32 layout.
        loaded.front = asArgb32(ImageOps::zoomImage(loaded.front, zoomPercent, backgroundColor));
        if (!loaded.back.isNull())
            loaded.back = asArgb32(ImageOps::zoomImage(loaded.back, zoomPercent, backgroundColor));
    }
    // A null textures pointer only reports whether loading succeeded.
    if (textures)
        *textures = loaded;
    return true;
}

bool generateGif(const QString &frontPath, const QString &backPath, const QString &outputPath,
                 int fps, int wholeSeconds, int sizePx, double rotations, double zoomPercent,
                 int axis, const QColor &backgroundColor, QString *err)
{
    if (frontPath.isEmpty())
        return fail(err, "No front image path provided.");
    if (!QFileInfo::exists(frontPath))
        return fail(err, "Front image does not exist.");
    if (fps <= 0 || wholeSeconds <= 0)
        return fail(err, "FPS and duration must be > 0.");
    const int size = frameEdge(sizePx);
    const QString magickPath = GifAssembly::findImageMagick();
    if (magickPath.isEmpty())
        return fail(err, "ImageMagick not found (install imagemagick).");
    Textures textures;
    if (!loadTextures(frontPath, backPath, zoomPercent, backgroundColor, &textures, err))
        return false;

    // For example, 12 fps for 2 seconds gives 24 frames.
    const int frameCount = fps * wholeSeconds;
    const double step = angleStep(rotations, frameCount);
    // The lambda captures by value, so worker threads read only its own copies. Outside the disc
    // the frame is transparent, and clear texture areas get backgroundColor.
    const auto render = [textures, step, size, backgroundColor, axis](int index) {
        return renderFrame(textures.front, textures.back, index * step, size, Qt::transparent,
                           backgroundColor, axis);
    };
    // The relative template puts the temporary folder in the working directory.
    return GifAssembly::saveFramesAsGif(frameCount, render, QStringLiteral("gif_globe_XXXXXX"),
                                        magickPath, fps, outputPath, err);
}

} // namespace Globe
