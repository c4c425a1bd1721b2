#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QString>

// std
#include <functional>

// The composite animation: Spin (a flat turn about the centre), Yaw (a left-right turn drawn
// as a horizontal squash) and Flip (an up-down turn drawn as a vertical squash), in any
// combination. Yaw and Flip show a back face on the far half of each turn.
namespace Composite {

// Which canvas a frame draws.
enum class Face {
    Front,
    Back, // the yaw's back face, always upright
    FlipBack, // the flip's back face, turned 180 degrees in upside-down mode
};

// The motions of one loop.
struct Motion
{
    int wholeSeconds = 1;
    bool spin = false;
    double spinDegPerSec = 0.0;
    bool yaw = false;
    double yawCycles = 0.0; // 0 or less, or NaN: no turning
    bool flip = false;
    int flipCycles = 1; // less than 1 means 1
};

// Where one frame of the loop stands.
struct FrameGeometry
{
    double phase = 0.0; // index / frameCount
    bool rotate = false; // only with Spin on; no rotation at all otherwise
    double spinAngle = 0.0; // degrees
    double scaleX = 1.0; // yaw squash, 0.08 (edge-on) to 1 (face-on)
    double scaleY = 1.0; // flip squash
    Face face = Face::Front;
};

FrameGeometry frameGeometry(const Motion &motion, int index, int frameCount);

// The square canvases a run draws from, all of one size.
struct Canvases
{
    QImage front;
    QImage back; // the front again when the run has no back image
    QImage flipBack; // back, turned 180 degrees in upside-down mode
};

const QImage &canvasFor(const Canvases &canvases, Face face);

// One frame: backgroundColor with the chosen canvas squashed along its own axes, then turned
// by the spin, about the frame's centre. Safe to call from several threads at once.
QImage drawFrame(const Canvases &canvases, const FrameGeometry &geometry,
                 const QColor &backgroundColor);

// The frame edge for a requested size: 31 and below mean 256.
int frameEdge(int sizePx);

// What a run is given as values.
struct Request
{
    QString frontPath;
    QString outputPath;
    QString backPath; // already trimmed; may be empty
    bool cropToContent = false;
    int fps = 0;
    int sizePx = 0;
    Motion motion;
    QColor backgroundColor;
};

// What a run asks its window, each at the moment the run gets there.
struct WindowQueries
{
    std::function<bool()> simulateBackside; // asked once the front image has loaded
    std::function<bool()> upsideDown; // asked once the canvases are made
    std::function<void(const QString &line)> log; // a wanted simulation that failed
};

// Everything the frames are rendered from.
struct Run
{
    QString magickPath;
    Canvases canvases;
    int frameCount = 0;
};

// Checks the request, finds ImageMagick, loads the images and makes the canvases.
bool prepareRun(const Request &request, const WindowQueries &queries, Run *run,
                QString *err = nullptr);

// The whole run: prepareRun, then every frame through the frame pipeline into the GIF.
bool generateGif(const Request &request, const WindowQueries &queries, QString *err = nullptr);

} // namespace Composite
