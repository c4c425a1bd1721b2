/*
 * Implements MainWindow's generator and image-helper members by forwarding each call to the engine
 * namespaces Globe, Pulse, Oscillate, ImageOps and Backside, passing the arguments through
 * unchanged. generateCompositeGif works differently. It packs its arguments into a
 * Composite::Request and adds the back path and crop choice read from the form. It also supplies
 * Composite::WindowQueries callbacks, through which the engine asks the window for the backside
 * setting and back-face orientation and sends log lines during the run.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

// Qt
#include <QRadioButton>

// Local
#include "engine/backside.h"
#include "engine/composite.h"
#include "engine/globe.h"
#include "engine/imageops.h"
#include "engine/oscillate.h"
#include "engine/pulse.h"
#include "settings.h"

// Globe: the image wrapped on a turning sphere.
bool MainWindow::generateGlobeGif(const QString &frontPath, const QString &backPath,
                                  const QString &outputPath, int fps, int wholeSeconds, int sizePx,
                                  double rotations, double zoomPercent, int axis,
                                  const QColor &backgroundColor, QString *err)
{
    return Globe::generateGif(frontPath, backPath, outputPath, fps, wholeSeconds, sizePx, rotations,
                              zoomPercent, axis, backgroundColor, err);
}

QImage MainWindow::renderGlobeFrame(const QImage &frontTexture, const QImage &backTexture,
                                    double angleDeg, int size, const QColor &fillColor,
                                    const QColor &emptyColor, int axis)
{
    // Both textures, the angle, the two colours and the int axis reach Globe::renderFrame in the
    // same order.
    return Globe::renderFrame(frontTexture, backTexture, angleDeg, size, fillColor, emptyColor,
                              axis);
}

QRgb MainWindow::sampleTexture(const QImage &frontTexture, const QImage &backTexture, double lon,
                               double lat, const QColor &emptyColor)
{
    return Globe::sampleTexture(frontTexture, backTexture, lon, lat, emptyColor);
}

QImage MainWindow::zoomImage(const QImage &image, double zoomPercent, const QColor &fillColor)
{
    return ImageOps::zoomImage(image, zoomPercent, fillColor);
}

// Pulse: the image breathes in size and brightness.
bool MainWindow::generatePulseGif(const QString &frontPath, const QString &outputPath, int fps,
                                  double durationSeconds, int sizePx, double minScale,
                                  double maxScale, double minBright, double maxBright,
                                  const QColor &backgroundColor, QString *err)
{
    return Pulse::generateGif(frontPath, outputPath, fps, durationSeconds, sizePx, minScale,
                              maxScale, minBright, maxBright, backgroundColor, err);
}

// Oscillate: the image rocks about its centre.
bool MainWindow::generateOscillateGif(const QString &frontPath, const QString &outputPath, int fps,
                                      int wholeSeconds, int sizePx, double maxDegrees,
                                      const QColor &backgroundColor, QString *err)
{
    return Oscillate::generateGif(frontPath, outputPath, fps, wholeSeconds, sizePx, maxDegrees,
                                  backgroundColor, err);
}

QImage MainWindow::makeBacksideFrom(const QImage &front, bool *ok, QString *err)
{
    return Backside::makeBacksideFrom(front, ok, err);
}

QString MainWindow::ensureBackImageForRun(const QString &frontPath, const QString &backPath,
                                          bool simulate, QString *err)
{
    return Backside::ensureBackImageForRun(frontPath, backPath, simulate, err);
}

// Spin, left-right spin and flip. The only generator that reads the window: the back path and
// the crop box on entry, the back-face choice when the run gets there.
bool MainWindow::generateCompositeGif(const QString &frontPath, const QString &outputPath, int fps,
                                      int wholeSeconds, int sizePx, bool spin, double spinDegPerSec,
                                      bool yaw, double yawCycles, bool flip, int flipCycles,
                                      const QColor &backgroundColor, QString *err)
{
    Composite::Request request;
    // Widget pointers are tested first, so a form without the back path field gives an empty path
    // and one without the checkbox gives no cropping.
    request.backPath = ui->editBackPath ? ui->editBackPath->text().trimmed() : QString();
    request.cropToContent = ui->checkCropToContent && ui->checkCropToContent->isChecked();
    request.frontPath = frontPath;
    request.outputPath = outputPath;
    request.fps = fps;
    request.sizePx = sizePx;
    // Brace initialisation is positional, so these values must stay in the order of the motion
    // type's fields.
    request.motion = { wholeSeconds, spin, spinDegPerSec, yaw, yawCycles, flip, flipCycles };
    request.backgroundColor = backgroundColor;

    Composite::WindowQueries queries;
    // Each callback captures this and reads the window when the engine calls it, not when the
    // request is built, so the window must outlive the run.
    queries.simulateBackside = [this] { return simulateBacksideEnabled(); };
    queries.upsideDown = [this] {
        // The setting stands in only when the form lacks the radio.
        if (const auto *radio
            = findChild<QRadioButton *>(QStringLiteral("radioSimBackfaceUpsideDown")))
            return radio->isChecked();
        return Settings::backfaceMode() == Settings::BackfaceUpsideDown;
    };
    // Engine progress lines go straight into the window's log.
    queries.log = [this](const QString &line) { appendLog(line); };
    // The result and any message in err come from the engine unchanged.
    return Composite::generateGif(request, queries, err);
}
