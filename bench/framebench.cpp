// Times the program's own work on a GIF (rendering and writing the frame files) against the
// ImageMagick run that follows it, and reports the peak memory of the process.
//
//   framebench               every row, each in a child process of its own
//   framebench --repeat 5    runs per row (the median time is shown; default 3); rows
//                            without ImageMagick run once
//
// Run it on all cores and on two (taskset -c 0,1 framebench); the worker count follows the
// CPU affinity mask. It is not a test and ctest does not run it.

// Qt
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

// std
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Local
#include "engine/composite.h"
#include "engine/gifassembly.h"
#include "engine/globe.h"
#include "engine/imageops.h"
#include "engine/oscillate.h"
#include "engine/pulse.h"

namespace {

// Makes the renderer of one animation from the source image, the frame edge and frame count.
using RendererFactory = std::function<FrameRenderer(const QImage &source, int edge, int frames)>;

struct NamedRenderer
{
    const char *name;
    RendererFactory make;
};

// One renderer per generator, set up as the generator sets itself up at the window's defaults.
// To add a generator, add a line here and rows below.
const std::vector<NamedRenderer> &renderers()
{
    static const std::vector<NamedRenderer> table {
        { "pulse",
          [](const QImage &source, int edge, int frames) -> FrameRenderer {
              const QImage canvas = ImageOps::makeSquareCanvas(source, edge, Qt::transparent);
              const Pulse::Ranges ranges = Pulse::orderedRanges(0.42, 1.0, 0.48, 1.10);
              return [canvas, ranges, frames](int i) {
                  return Pulse::renderFrame(canvas, Pulse::frameLook(ranges, i, frames),
                                            Qt::transparent);
              };
          } },
        { "oscillate",
          [](const QImage &source, int edge, int frames) -> FrameRenderer {
              const QImage canvas = ImageOps::makeSquareCanvas(source, edge, Qt::transparent);
              return [canvas, frames](int i) {
                  return Oscillate::renderFrame(canvas, Oscillate::frameAngle(i, frames, 15.0),
                                                Qt::transparent);
              };
          } },
        { "composite",
          [](const QImage &source, int edge, int frames) -> FrameRenderer {
              // Spin alone, one turn per 3-second loop, as the window starts.
              Composite::Canvases canvases;
              canvases.front = ImageOps::makeSquareCanvas(source, edge, Qt::transparent);
              canvases.back = canvases.flipBack = canvases.front;
              Composite::Motion motion;
              motion.wholeSeconds = 3;
              motion.spin = true;
              motion.spinDegPerSec = 120.0;
              return [canvases, motion, frames](int i) {
                  return Composite::drawFrame(canvases, Composite::frameGeometry(motion, i, frames),
                                              Qt::transparent);
              };
          } },
        { "globe",
          [](const QImage &source, int edge, int frames) -> FrameRenderer {
              // 3 turns about the horizontal axis, no back, zoom 100, as the window starts.
              const QImage texture = source.convertToFormat(QImage::Format_ARGB32);
              const double step = Globe::angleStep(3.0, frames);
              return [texture, step, edge](int i) {
                  return Globe::renderFrame(texture, QImage(), i * step, edge, Qt::transparent,
                                            Qt::transparent, GlobeAxisHorizontal);
              };
          } },
    };
    return table;
}

struct Row
{
    const char *renderer;
    const char *source; // "photo" or "logo", see sourceImage()
    int frames;
    int edge;
    bool withImageMagick;
};

// Debian's ImageMagick policy refuses the 1024 px rows (pixel cache limits), so those time
// only the program's own work; they are there for the memory goal.
const std::vector<Row> &rows()
{
    static const std::vector<Row> table {
        { "pulse", "logo", 54, 256, true }, // the window's defaults: 18 fps for 3 s
        { "pulse", "photo", 54, 256, true },         { "oscillate", "logo", 54, 256, true },
        { "oscillate", "photo", 54, 256, true },     { "composite", "logo", 54, 256, true },
        { "composite", "photo", 54, 256, true },     { "globe", "logo", 54, 256, true },
        { "globe", "photo", 54, 256, true },         { "globe", "photo", 54, 512, true },
        { "pulse", "photo", 180, 256, true }, // 60 fps for 3 s
        { "pulse", "photo", 54, 512, true },         { "oscillate", "photo", 108, 512, true },
        { "pulse", "photo", 1500, 1024, false }, // the window's largest run at 1024 px
        { "oscillate", "photo", 1500, 1024, false }, { "composite", "photo", 1500, 1024, false },
    };
    return table;
}

// "photo": gradients, soft edges and fine lines, hard work for PNG. "logo": flat colours with
// antialiased edges on transparency, the usual input of this program.
QImage sourceImage(const QString &kind)
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (kind == QLatin1String("logo")) {
        painter.setBrush(QColor(30, 90, 200));
        painter.drawRoundedRect(QRectF(60, 60, 680, 480), 80, 80);
        painter.setBrush(QColor(250, 200, 40));
        painter.drawEllipse(QRectF(200, 140, 400, 320));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(330, 230, 140, 140));
        painter.end();
        return image;
    }
    QRadialGradient gradient(400, 300, 380);
    gradient.setColorAt(0, QColor(250, 210, 90));
    gradient.setColorAt(0.6, QColor(200, 60, 40));
    gradient.setColorAt(1, QColor(40, 20, 120, 0));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(20, 10, 760, 580));
    painter.setPen(QPen(QColor(20, 120, 60, 200), 3));
    for (int i = 0; i < 40; ++i)
        painter.drawLine(QPointF(100 + i * 15, 80), QPointF(60 + i * 17, 520));
    painter.end();
    return image;
}

QString imageMagickPath()
{
    // Another convert may stand earlier on PATH than Debian's; time the real one.
    const QString debian = QStringLiteral("/usr/bin/convert");
    return QFileInfo(debian).isExecutable() ? debian : GifAssembly::findImageMagick();
}

// Peak resident set size of this process in kB (VmHWM).
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

const NamedRenderer *findRenderer(const char *name)
{
    for (const NamedRenderer &renderer : renderers()) {
        if (qstrcmp(renderer.name, name) == 0)
            return &renderer;
    }
    return nullptr;
}

// Runs one row `repeat` times in this process and prints "renderWriteMs magickMs peakKb".
int runRow(const Row &row, int repeat)
{
    const NamedRenderer *renderer = findRenderer(row.renderer);
    if (!renderer)
        return 2;
    const FrameRenderer render
        = renderer->make(sourceImage(QLatin1String(row.source)), row.edge, row.frames);
    const QString magick = imageMagickPath();
    std::vector<double> ownMs;
    std::vector<double> magickMs;
    // The long rows without ImageMagick run once; their time is not what they are for.
    const int runs = row.withImageMagick ? repeat : 1;
    for (int run = 0; run < runs; ++run) {
        // In the working directory, as the generators do.
        QTemporaryDir dir(QStringLiteral("framebench_XXXXXX"));
        const QString framesDir = dir.filePath(QStringLiteral("frames"));
        QString err;
        QElapsedTimer timer;
        timer.start();
        if (!GifAssembly::writeFrames(row.frames, render, framesDir, &err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 1;
        }
        ownMs.push_back(timer.nsecsElapsed() / 1e6);
        if (row.withImageMagick) {
            timer.restart();
            if (!GifAssembly::assembleGif(magick, framesDir, 18, dir.filePath("out.gif"), &err)) {
                std::fprintf(stderr, "%s\n", qPrintable(err));
                return 1;
            }
            magickMs.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("%.1f %.1f %ld\n", median(ownMs), row.withImageMagick ? median(magickMs) : -1.0,
                peakRssKb());
    return 0;
}

// Runs every row in a child process of its own, so that each peak RSS is that row's alone.
int runAll(const QString &program, int repeat)
{
    QTextStream out(stdout);
    out << "workers: " << QThread::idealThreadCount() << ", ImageMagick: " << imageMagickPath()
        << ", median of " << repeat << " runs\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("generator"), -10)
               .arg(QStringLiteral("source"), -6)
               .arg(QStringLiteral("frames"), 6)
               .arg(QStringLiteral("edge"), 5)
               .arg(QStringLiteral("render+write ms"), 16)
               .arg(QStringLiteral("ImageMagick ms"), 15)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("peak RSS MB"), 12);
    out.flush();
    int failures = 0;
    for (size_t i = 0; i < rows().size(); ++i) {
        const Row &row = rows()[i];
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program,
                    { QStringLiteral("--row"), QString::number(i), QStringLiteral("--repeat"),
                      QString::number(repeat) });
        child.waitForFinished(-1);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || fields.size() != 3) {
            out << row.renderer << ": failed\n";
            ++failures;
            continue;
        }
        const double own = fields[0].toDouble();
        const double magick = fields[1].toDouble();
        const bool timed = magick >= 0;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(QLatin1String(row.renderer), -10)
                   .arg(QLatin1String(row.source), -6)
                   .arg(row.frames, 6)
                   .arg(row.edge, 5)
                   .arg(own, 16, 'f', 1)
                   .arg(timed ? QString::number(magick, 'f', 1) : QStringLiteral("-"), 15)
                   .arg(timed ? QString::number(100.0 * own / magick, 'f', 1) + QLatin1Char('%')
                              : QStringLiteral("-"),
                        7)
                   .arg(fields[2].toDouble() / 1024.0, 12, 'f', 1);
        out.flush();
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int repeatAt = int(args.indexOf(QStringLiteral("--repeat")));
    const int repeat = repeatAt > 0 ? std::max(1, args.value(repeatAt + 1).toInt()) : 3;
    const int rowAt = int(args.indexOf(QStringLiteral("--row")));
    if (rowAt > 0) {
        const int index = args.value(rowAt + 1).toInt();
        if (index < 0 || size_t(index) >= rows().size())
            return 2;
        return runRow(rows()[size_t(index)], repeat);
    }
    return runAll(app.applicationFilePath(), repeat);
}
