// Qt
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// std
#include <cmath>
#include <limits>

// Local
#include "engine/imageops.h"
#include "engine/oscillate.h"
#include "engine/pulse.h"
#include "mainwindow.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

QImage solidImage(const QSize &size, const QColor &color)
{
    // Premultiplied format, the same one whose raw words the brightness tests read back.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Red top half, blue bottom half: which way a turn went shows on the left and right edges.
QImage twoToneImage(int edge)
{
    QImage image = solidImage(QSize(edge, edge), Qt::blue);
    // Rows 0 to edge/2-1 are red; a turn shows up as red on the left or right edge.
    QPainter(&image).fillRect(0, 0, edge, edge / 2, Qt::red);
    return image;
}

QRgb rawPixel(const QImage &image, int x, int y)
{
    // Reads the stored 32-bit word without QImage::pixel's conversion from premultiplied; only
    // valid for 32-bit formats.
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// Compares every channel including alpha, within a tolerance, for pixels read back from GIF files.
bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance
        && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describe(const QColor &color)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

const double NotANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestPulseOscillate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pulseFrameCount_data();
    void pulseFrameCount();
    void pulseRanges_data();
    void pulseRanges();
    void pulseFrameLook_data();
    void pulseFrameLook();
    void pulseBrightness_data();
    void pulseBrightness();
    void pulseFrameZeroOnWhite();

    void oscillateAngles_data();
    void oscillateAngles();
    void oscillateQuarterTurnMatchesRotatedImage();

    void checkOrder_data();
    void checkOrder();

    void pulseGifEndToEnd();
    void oscillateGifEndToEnd();

private:
    QString writeImage(const QString &name, const QImage &image) const;

    // Created in initTestCase, so the isolation lasts the whole run.
    std::unique_ptr<IsolatedUserData> m_userData;
    QTemporaryDir m_dir;
    QString m_imagePath; // 100 x 60, opaque
    QString m_garbagePath; // exists, but is no image
};

void TestPulseOscillate::initTestCase()
{
    m_userData = std::make_unique<IsolatedUserData>();
    m_imagePath
        = writeImage(QStringLiteral("front.png"), solidImage(QSize(100, 60), QColor(100, 50, 200)));
    m_garbagePath = m_dir.filePath(QStringLiteral("garbage.png"));
    // A file that exists but cannot be decoded, for the "unreadable image" rows.
    QVERIFY(TestSupport::writeFile(m_garbagePath, "not an image at all"));
}

QString TestPulseOscillate::writeImage(const QString &name, const QImage &image) const
{
    const QString path = m_dir.filePath(name);
    // An empty path means the save failed; later lookups of it then fail visibly.
    return image.save(path, "PNG") ? path : QString();
}

void TestPulseOscillate::pulseFrameCount_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("frames");
    // fps times seconds is rounded half up: 18*3=54, 10*0.25=2.5 gives 3, 7*0.5=3.5 gives 4,
    // 4*0.6=2.4 gives 2. 1*0.1=0.1 still gives 1, so there is always at least one frame.
    QTest::newRow("window defaults") << 18 << 3.0 << 54;
    QTest::newRow("two and a half rounds up") << 10 << 0.25 << 3;
    QTest::newRow("three and a half rounds up") << 7 << 0.5 << 4;
    QTest::newRow("below one half") << 1 << 0.1 << 1;
    QTest::newRow("two point four") << 4 << 0.6 << 2;
}

void TestPulseOscillate::pulseFrameCount()
{
    QFETCH(int, fps);
    QFETCH(double, seconds);
    QFETCH(int, frames);
    QCOMPARE(Pulse::frameCount(fps, seconds), frames);
}

void TestPulseOscillate::pulseRanges_data()
{
    QTest::addColumn<QList<double>>("given"); // min scale, max scale, min bright, max bright
    QTest::addColumn<QList<double>>("used"); // low scale, high scale, low bright, high bright
    // Each pair is put low-first, clamped to 0.01 through 4.0, and NaN becomes 0.01. For example,
    // brightness 0.5 and NaN becomes 0.01 and 0.5 after ordering. 9 and 6 both clamp to 4.
    QTest::newRow("in order") << QList<double> { 0.42, 1.0, 0.48, 1.1 }
                              << QList<double> { 0.42, 1.0, 0.48, 1.1 };
    QTest::newRow("wrong way round")
        << QList<double> { 1.0, 0.42, 1.1, 0.48 } << QList<double> { 0.42, 1.0, 0.48, 1.1 };
    QTest::newRow("zero and above four")
        << QList<double> { 0.0, 5.0, -1.0, 4.5 } << QList<double> { 0.01, 4.0, 0.01, 4.0 };
    QTest::newRow("both above four")
        << QList<double> { 9.0, 6.0, 4.0, 4.0 } << QList<double> { 4.0, 4.0, 4.0, 4.0 };
    QTest::newRow("not a number") << QList<double> { NotANumber, NotANumber, 0.5, NotANumber }
                                  << QList<double> { 0.01, 0.01, 0.01, 0.5 };
    QTest::newRow("equal limits") << QList<double> { 0.7, 0.7, 1.2, 1.2 }
                                  << QList<double> { 0.7, 0.7, 1.2, 1.2 };
}

void TestPulseOscillate::pulseRanges()
{
    QFETCH(QList<double>, given);
    QFETCH(QList<double>, used);
    const Pulse::Ranges ranges = Pulse::orderedRanges(given[0], given[1], given[2], given[3]);
    QCOMPARE(ranges.lowScale, used[0]);
    QCOMPARE(ranges.highScale, used[1]);
    QCOMPARE(ranges.lowBright, used[2]);
    QCOMPARE(ranges.highBright, used[3]);
}

void TestPulseOscillate::pulseFrameLook_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("brightness");
    // The window's defaults: scale 0.42 to 1.00, brightness 0.48 to 1.10.
    QTest::newRow("start is the middle") << 0 << 54 << 0.71 << 0.79;
    QTest::newRow("quarter is the top") << 1 << 4 << 1.0 << 1.1;
    QTest::newRow("half is the middle") << 2 << 4 << 0.71 << 0.79;
    QTest::newRow("three quarters is the bottom") << 3 << 4 << 0.42 << 0.48;
}

void TestPulseOscillate::pulseFrameLook()
{
    QFETCH(int, index);
    QFETCH(int, frames);
    QFETCH(double, scale);
    QFETCH(double, brightness);
    const Pulse::FrameLook look
        = Pulse::frameLook(Pulse::orderedRanges(0.42, 1.0, 0.48, 1.1), index, frames);
    QVERIFY2(qAbs(look.scale - scale) < 1e-12, qPrintable(QString::number(look.scale)));
    QVERIFY2(qAbs(look.brightness - brightness) < 1e-12,
             qPrintable(QString::number(look.brightness)));
}

void TestPulseOscillate::pulseBrightness_data()
{
    // Raw premultiplied words in and out.
    QTest::addColumn<QRgb>("before");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<QRgb>("after");
    // Each colour word is multiplied and rounded half away from zero: 255*0.79=201.45 gives 201,
    // 1,3,5 at 0.5 gives 1,2,3. Channels may exceed alpha (150 over 128) but stop at 255. An
    // alpha-0 pixel is left as it is, while alpha 1 is scaled.
    QTest::newRow("white darkened") << qRgb(255, 255, 255) << 0.79 << qRgb(201, 201, 201);
    QTest::newRow("white stays white") << qRgb(255, 255, 255) << 1.1 << qRgb(255, 255, 255);
    QTest::newRow("black stays black") << qRgb(0, 0, 0) << 4.0 << qRgb(0, 0, 0);
    QTest::newRow("halves away from zero") << qRgb(1, 3, 5) << 0.5 << qRgb(1, 2, 3);
    QTest::newRow("may pass the alpha") << qRgba(100, 50, 0, 128) << 1.5 << qRgba(150, 75, 0, 128);
    QTest::newRow("capped at 255") << qRgba(100, 50, 0, 128) << 3.0 << qRgba(255, 150, 0, 128);
    QTest::newRow("alpha 0 untouched") << qRgba(16, 32, 48, 0) << 2.0 << qRgba(16, 32, 48, 0);
    QTest::newRow("alpha 1 changed") << qRgba(1, 1, 1, 1) << 2.0 << qRgba(2, 2, 2, 1);
}

void TestPulseOscillate::pulseBrightness()
{
    QFETCH(QRgb, before);
    QFETCH(double, brightness);
    QFETCH(QRgb, after);
    QImage frame(3, 2, QImage::Format_ARGB32_Premultiplied);
    frame.fill(0);
    // The test pixel sits at (2, 1) in a zero-filled image; (0, 0) must stay zero afterwards.
    reinterpret_cast<QRgb *>(frame.scanLine(1))[2] = before;
    Pulse::applyBrightness(frame, brightness);
    // Compared as hex strings so a failure prints readable words.
    QCOMPARE(QString::number(rawPixel(frame, 2, 1), 16), QString::number(after, 16));
    QCOMPARE(rawPixel(frame, 0, 0), QRgb(0));
}

void TestPulseOscillate::pulseFrameZeroOnWhite()
{
    // A 100 x 60 image on a transparent 100 x 100 canvas, frame 0 of the window's defaults:
    // scaled by 0.71 about the centre and brightened by 0.79, the white background too.
    const QImage canvas = ImageOps::makeSquareCanvas(
        solidImage(QSize(100, 60), QColor(100, 50, 200)), 100, Qt::transparent);
    const Pulse::FrameLook look
        = Pulse::frameLook(Pulse::orderedRanges(0.42, 1.0, 0.48, 1.1), 0, 54);
    const QImage frame = Pulse::renderFrame(canvas, look, Qt::white);
    QCOMPARE(frame.size(), QSize(100, 100));
    QCOMPARE(frame.format(), QImage::Format_ARGB32_Premultiplied);

    const QRgb background = qRgb(201, 201, 201);
    const QRgb picture = qRgb(79, 40, 158); // 100, 50, 200 times 0.79
    // The scaled picture spans about 14.5 to 85.5 across and 28.7 to 71.3 down.
    QCOMPARE(rawPixel(frame, 0, 0), background);
    QCOMPARE(rawPixel(frame, 10, 50), background);
    QCOMPARE(rawPixel(frame, 50, 25), background);
    QCOMPARE(rawPixel(frame, 99, 99), background);
    QCOMPARE(rawPixel(frame, 50, 50), picture);
    QCOMPARE(rawPixel(frame, 16, 50), picture);
    QCOMPARE(rawPixel(frame, 50, 30), picture);
}

void TestPulseOscillate::oscillateAngles_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("maxDegrees");
    QTest::addColumn<QList<double>>("angles");
    // The angle is the amplitude times the sine of the frame's share of a full cycle: a quarter
    // gives +max, three quarters gives -max. A negative amplitude mirrors this, and angles past a
    // turn are not wrapped.
    QTest::newRow("four frames, 180") << 4 << 180.0 << QList<double> { 0, 180, 0, -180 };
    QTest::newRow("negative amplitude") << 4 << -30.0 << QList<double> { 0, -30, 0, 30 };
    QTest::newRow("still") << 3 << 0.0 << QList<double> { 0, 0, 0 };
    QTest::newRow("beyond a turn") << 4 << 400.0 << QList<double> { 0, 400, 0, -400 };
}

void TestPulseOscillate::oscillateAngles()
{
    QFETCH(int, frames);
    QFETCH(double, maxDegrees);
    QFETCH(QList<double>, angles);
    for (int i = 0; i < frames; ++i) {
        const double angle = Oscillate::frameAngle(i, frames, maxDegrees);
        QVERIFY2(qAbs(angle - angles.at(i)) < 1e-9,
                 qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(angle)));
    }
    // The oscillate count takes whole seconds: 18 fps for 3 s gives 54.
    QCOMPARE(Oscillate::frameCount(18, 3), 54);
}

void TestPulseOscillate::oscillateQuarterTurnMatchesRotatedImage()
{
    // A quarter turn of a square canvas about its centre lands on the pixel grid, so the
    // frame equals the canvas turned by QImage::transformed; positive is clockwise.
    const QImage canvas = twoToneImage(64);
    const QImage expected = canvas.transformed(QTransform().rotate(90));
    const QImage frame = Oscillate::renderFrame(canvas, 90.0, Qt::black);
    // A tolerance of 1 per channel allows for rounding in the two rotation paths.
    const QString difference = imageDifference(frame, expected, 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The red top half now covers the right edge.
    QCOMPARE(frame.pixel(63, 10), qRgb(255, 0, 0)); // the top went to the right

    const QImage upright = Oscillate::renderFrame(canvas, 0.0, Qt::black);
    // A zero angle must reproduce the canvas exactly.
    QVERIFY(imageDifference(upright, canvas).isEmpty());
}

void TestPulseOscillate::checkOrder_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("source"); // "image", "garbage" or "missing"
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("magick"); // "none", "ok" or "fails"
    QTest::addColumn<bool>("cwdGone");
    QTest::addColumn<QString>("message");

    // Each row satisfies the earlier checks and fails exactly one. This shows the order of checks:
    // source present, then timing, then ImageMagick found, then image decoded, then temp folder
    // made, then convert's result.
    const QString missing = QStringLiteral("Source image does not exist.");
    const QString badTiming = QStringLiteral("FPS and duration must be > 0.");
    const QString noMagick
        = QStringLiteral("ImageMagick not found (sudo apt install imagemagick).");
    const QString unreadable = QStringLiteral("Failed to load source image.");
    const QString noTemp = QStringLiteral("Could not create temp directory.");
    const QString magickFailed = QStringLiteral("ImageMagick failed (exit 1): bad frames\n");
    for (const QString &mode : { QStringLiteral("pulse"), QStringLiteral("oscillate") }) {
        const auto row = [&mode](const char *name) {
            // newRow returns a reference to a non-copyable QTestData; returning its address lets
            // the lambda hand it back.
            return &QTest::newRow(qPrintable(mode + QLatin1Char(' ') + QLatin1String(name)));
        };
        *row("missing path and fps 0")
            << mode << "missing" << 0 << 1.0 << "none" << false << missing;
        *row("fps 0") << mode << "image" << 0 << 1.0 << "none" << false << badTiming;
        *row("negative fps") << mode << "image" << -3 << 1.0 << "none" << false << badTiming;
        *row("duration 0") << mode << "image" << 10 << 0.0 << "none" << false << badTiming;
        *row("no imagemagick, unreadable image")
            << mode << "garbage" << 10 << 1.0 << "none" << false << noMagick;
        *row("unreadable image") << mode << "garbage" << 10 << 1.0 << "ok" << false << unreadable;
        *row("temp folder not made") << mode << "image" << 2 << 1.0 << "ok" << true << noTemp;
        *row("imagemagick fails") << mode << "image" << 2 << 1.0 << "fails" << false
                                  << magickFailed;
    }
    // Only pulse takes a fractional duration; the oscillate call converts seconds to int.
    QTest::newRow("pulse not-a-number duration")
        << "pulse"
        << "image" << 10 << NotANumber << "none" << false << badTiming;
}

void TestPulseOscillate::checkOrder()
{
    QFETCH(QString, mode);
    QFETCH(QString, source);
    QFETCH(int, fps);
    QFETCH(double, seconds);
    QFETCH(QString, magick);
    QFETCH(bool, cwdGone);
    QFETCH(QString, message);

    // tools holds a fake convert for "ok" and "fails" and stays empty for "none".
    QTemporaryDir tools;
    if (magick == QLatin1String("ok"))
        writeFakeProgram(tools.path(), QStringLiteral("convert"), writeGifToLastArgument());
    else if (magick == QLatin1String("fails"))
        writeFakeProgram(tools.path(), QStringLiteral("convert"),
                         QStringLiteral("echo 'bad frames' >&2; exit 1"));
    ScopedPath path(tools.path());
    const QString frontPath = source == QLatin1String("image") ? m_imagePath
        : source == QLatin1String("garbage")                   ? m_garbagePath
                                                               : m_dir.filePath("missing.png");
    ScopedWorkingDir work;
    // Removing the current working folder is what these rows rely on to make the temp folder fail.
    if (cwdGone)
        QVERIFY(QDir().rmdir(work.path()));

    const auto run = [&](QString *err) {
        if (mode == QLatin1String("pulse"))
            return Pulse::generateGif(frontPath, QStringLiteral("out.gif"), fps, seconds, 40, 0.42,
                                      1.0, 0.48, 1.1, Qt::white, err);
        return Oscillate::generateGif(frontPath, QStringLiteral("out.gif"), fps, int(seconds), 40,
                                      20.0, Qt::white, err);
    };
    QString err;
    // A second run with a null error pointer must fail the same way without needing somewhere to
    // write the message.
    QVERIFY(!run(&err));
    QCOMPARE(err, message);
    QVERIFY(!run(nullptr));
    if (!cwdGone)
        QCOMPARE(work.entries(), QStringList());
}

void TestPulseOscillate::pulseGifEndToEnd()
{
    // Through the window's member, as the Generate action calls it.
    QTemporaryDir tools;
    QVERIFY2(linkRealImageMagick(tools.path()), "Debian's ImageMagick is not installed");
    ScopedPath path(tools.path());
    ScopedWorkingDir work;
    MainWindow window;
    QString err;
    // 10 fps for 0.25 s is 3 frames; a size below 32 gives 32 x 32 frames.
    QVERIFY2(window.generatePulseGif(m_imagePath, QStringLiteral("pulse.gif"), 10, 0.25, 20, 1.0,
                                     0.42, 1.1, 0.48, Qt::white, &err),
             qPrintable(err));
    // Only the GIF is left; any frame files made along the way are gone.
    QCOMPARE(work.entries(), QStringList { QStringLiteral("pulse.gif") });

    const GifInfo gif = readGif(work.path() + QStringLiteral("/pulse.gif"));
    QVERIFY(gif.readable);
    QCOMPARE(gif.frameCount, 3);
    QCOMPARE(gif.loopCount, -1);
    // 10 fps gives 100 ms per frame.
    QCOMPARE(gif.delaysMs, (QList<int> { 100, 100, 100 }));
    // Frame 0 is the middle of both ranges: the white background shows as 201.
    for (const QImage &frame : gif.frames)
        QCOMPARE(frame.size(), QSize(32, 32));
    const QColor corner = gif.frames.at(0).pixelColor(0, 0);
    // A tolerance of 2 allows for the GIF's limited palette.
    QVERIFY2(near(corner, QColor(201, 201, 201), 2), qPrintable(describe(corner)));
    // Frame 1 is at the top of both: brightness above 1 keeps white at 255.
    QCOMPARE(gif.frames.at(1).pixelColor(0, 0), QColor(Qt::white));
}

void TestPulseOscillate::oscillateGifEndToEnd()
{
    QTemporaryDir tools;
    QVERIFY2(linkRealImageMagick(tools.path()), "Debian's ImageMagick is not installed");
    ScopedPath path(tools.path());
    ScopedWorkingDir work;
    const QString front = writeImage(QStringLiteral("twotone.png"), twoToneImage(64));
    MainWindow window;
    QString err;
    // 2 fps for 2 s: frames at 0, +90, about 0 and -90 degrees.
    QVERIFY2(window.generateOscillateGif(front, QStringLiteral("osc.gif"), 2, 2, 64, 90.0,
                                         Qt::black, &err),
             qPrintable(err));
    QCOMPARE(work.entries(), QStringList { QStringLiteral("osc.gif") });

    const GifInfo gif = readGif(work.path() + QStringLiteral("/osc.gif"));
    QCOMPARE(gif.frameCount, 4);
    QCOMPARE(gif.loopCount, -1);
    QCOMPARE(gif.delaysMs, (QList<int> { 500, 500, 500, 500 }));
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    // Returns an empty string on a match, so every failing pixel can be reported with its frame
    // and place.
    const auto check = [&gif](int frame, int x, int y, const QColor &expected) {
        const QColor actual = gif.frames.at(frame).pixelColor(x, y);
        return near(actual, expected, 2) ? QString()
                                         : QStringLiteral("frame %1 (%2, %3) is %4")
                                               .arg(frame)
                                               .arg(x)
                                               .arg(y)
                                               .arg(describe(actual));
    };
    // Frame 0 is upright: red top, blue bottom. Frame 1 has turned +90 clockwise, so red is on the
    // right and blue on the left. Frame 2 is upright again. Frame 3 has turned -90, so red is on
    // the left.
    for (const QString &problem :
         { check(0, 32, 5, red), check(0, 32, 58, blue), check(1, 58, 32, red),
           check(1, 5, 32, blue), check(2, 32, 5, red), check(3, 5, 32, red),
           check(3, 58, 32, blue) })
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestPulseOscillate)
#include "tst_pulseoscillate.moc"
