// Qt
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTest>

// std
#include <cmath>
#include <limits>
#include <memory>

// Local
#include "engine/composite.h"
#include "engine/imageops.h"
#include "mainwindow.h"
#include "settings.h"
#include "testsupport.h"

namespace {

// Same simulated file name as in the backside tests; backFace and windowReads put a folder at this
// name to force the simulation to fail.
const QString SimulatedName = QStringLiteral("plorvex_back_sim.png");
// The frame-test canvases are 64 pixels square; faceShown and coverage read frames at this size.
constexpr int FrameEdge = 64;

// The colour step applied to the pure colours of the fixtures.
const QRgb SimRed = qRgb(205, 9, 9);
// Expected results of the colour step for the front's green and blue quadrants once they appear on
// a simulated back face.
const QRgb SimGreen = qRgb(19, 215, 19);
const QRgb SimBlue = qRgb(3, 3, 198);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Cyan = qRgb(0, 255, 255);

QImage solid(const QColor &color, int edge = FrameEdge)
{
    // Canvases use the same premultiplied format that drawFrame returns, so raw reads on both give
    // comparable words.
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Top half one colour, bottom half another.
QImage halves(const QColor &top, const QColor &bottom, int edge = FrameEdge)
{
    QImage image = solid(top, edge);
    // For the default edge of 64, the bottom colour fills rows 32 to 63.
    QPainter(&image).fillRect(0, edge / 2, edge, edge / 2, bottom);
    return image;
}

// 16x16, transparent but for an 8x8 block at (4, 4) made of four 4x4 quadrants.
QImage blockWithMargin(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    // Stored as straight ARGB and saved as PNG, so the margin stays fully transparent in the saved
    // file.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(4, 4, 4, 4, QColor(topLeft));
    painter.fillRect(8, 4, 4, 4, QColor(topRight));
    painter.fillRect(4, 8, 4, 4, QColor(bottomLeft));
    painter.fillRect(8, 8, 4, 4, QColor(bottomRight));
    return image;
}

QRgb premultipliedPixel(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

QString hex(QRgb pixel)
{
    // Pads to eight hex digits with alpha first; opaque red prints as #ffff0000.
    return QStringLiteral("#%1").arg(pixel, 8, 16, QLatin1Char('0'));
}

bool near(QRgb actual, QRgb expected, int tolerance)
{
    // Each channel, alpha included, may differ by up to the tolerance.
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance
        && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance
        && qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

// Which of the frame-test canvases a frame shows, read just above and below its centre.
QString faceShown(const QImage &frame)
{
    // Reads row 30 and row 33 at the centre column, one on each side of the boundary at row 32
    // between the halves. Any result that is not a known face is returned as the two hex values so
    // the failure is readable.
    const QRgb above = premultipliedPixel(frame, FrameEdge / 2, FrameEdge / 2 - 2);
    const QRgb below = premultipliedPixel(frame, FrameEdge / 2, FrameEdge / 2 + 1);
    if (above == Red && below == Red)
        return QStringLiteral("front");
    if (above == qRgb(0, 0, 255) && below == qRgb(0, 255, 0))
        return QStringLiteral("back");
    if (above == qRgb(0, 255, 0) && below == qRgb(0, 0, 255))
        return QStringLiteral("flip back");
    return hex(above) + QLatin1Char('/') + hex(below);
}

// How much of a row (or column) through the centre is covered, as a fraction of the edge.
double coverage(const QImage &frame, bool alongRow)
{
    // Adds up the alpha fractions along row 31 or column 31 and divides by 64. A fully covered
    // line gives 1.0, and about five covered pixels give roughly 0.08.
    double sum = 0.0;
    for (int i = 0; i < FrameEdge; ++i) {
        const QRgb pixel = alongRow ? premultipliedPixel(frame, i, FrameEdge / 2 - 1)
                                    : premultipliedPixel(frame, FrameEdge / 2 - 1, i);
        sum += qAlpha(pixel) / 255.0;
    }
    return sum / FrameEdge;
}

// Debug output of the window's log, while a test listens.
QStringList *capturedLines = nullptr;
// Collects every message, not only the window's prefixed lines; windowReads filters them
// afterwards.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLines)
        capturedLines->append(message);
}

} // namespace

class TestComposite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void faceAndSquash_data();
    void faceAndSquash();
    void spinMatchesRotatedCanvas_data();
    void spinMatchesRotatedCanvas();
    void spinAngle_data();
    void spinAngle();
    void frameEdge_data();
    void frameEdge();
    void backFace_data();
    void backFace();
    void checkOrder_data();
    void checkOrder();
    void writesLoopingGif();
    void windowReads_data();
    void windowReads();

private:
    QString filePath(const QString &name) const { return m_files.filePath(name); }
    QString simulatedPath() const { return QDir(m_user->tempDir()).filePath(SimulatedName); }
    Composite::Request baseRequest() const;

    std::unique_ptr<TestSupport::IsolatedUserData> m_user;
    QTemporaryDir m_files;
    QString m_fakeMagickDir;
    QString m_failingMagickDir;
    QString m_realMagickDir;
    QString m_emptyDir;
};

void TestComposite::initTestCase()
{
    // The isolated user data lasts for the whole run and provides the temporary folder behind
    // simulatedPath.
    m_user = std::make_unique<TestSupport::IsolatedUserData>();
    QVERIFY(m_files.isValid());
    // The front is a 16x16 image with an 8x8 block of red, green, blue and white quadrants and a
    // 4-pixel transparent margin.
    QVERIFY(blockWithMargin(Red, qRgb(0, 255, 0), qRgb(0, 0, 255), White)
                .save(filePath(QStringLiteral("front.png"))));
    // The back is yellow above cyan, so it is not symmetric top to bottom and an upside-down back
    // face can be told apart.
    QVERIFY(blockWithMargin(Yellow, Yellow, Cyan, Cyan).save(filePath(QStringLiteral("back.png"))));
    QVERIFY(TestSupport::writeFile(filePath(QStringLiteral("notes.txt")), "not an image\n"));

    QDir files(m_files.path());
    for (const char *dir : { "folder", "fake", "failing", "real", "empty" })
        QVERIFY(files.mkdir(QLatin1String(dir)));
    m_fakeMagickDir = filePath(QStringLiteral("fake"));
    m_failingMagickDir = filePath(QStringLiteral("failing"));
    m_realMagickDir = filePath(QStringLiteral("real"));
    m_emptyDir = filePath(QStringLiteral("empty"));
    // The fake convert writes a GIF to its last argument, so a run that reaches assembly succeeds
    // without ImageMagick installed.
    QVERIFY(!TestSupport::writeFakeProgram(m_fakeMagickDir, QStringLiteral("convert"),
                                           TestSupport::writeGifToLastArgument())
                 .isEmpty());
    // The failing convert prints "boom" to stderr and exits 1; checkOrder expects both in the
    // error text.
    QVERIFY(!TestSupport::writeFakeProgram(m_failingMagickDir, QStringLiteral("convert"),
                                           QStringLiteral("echo boom >&2; exit 1"))
                 .isEmpty());
    // When real ImageMagick cannot be linked, the empty path makes writesLoopingGif and
    // windowReads skip.
    if (!TestSupport::linkRealImageMagick(m_realMagickDir))
        m_realMagickDir.clear();
}

void TestComposite::init()
{
    QDir tmp(m_user->tempDir());
    QVERIFY(tmp.removeRecursively());
    QVERIFY(QDir().mkpath(m_user->tempDir()));
    // Sets the stored backface mode back to off, so a mode stored by one test cannot change the
    // back face in the next.
    Settings::setBackfaceMode(Settings::BackfaceOff);
}

Composite::Request TestComposite::baseRequest() const
{
    Composite::Request request;
    request.frontPath = filePath(QStringLiteral("front.png"));
    request.outputPath = filePath(QStringLiteral("out.gif"));
    // 4 frames per second for one second gives the 4 frames that backFace checks, and 32 is the
    // smallest size frameEdge keeps.
    request.fps = 4;
    request.sizePx = 32;
    request.motion.wholeSeconds = 1;
    request.motion.flip = true;
    request.backgroundColor = Qt::black;
    return request;
}

void TestComposite::faceAndSquash_data()
{
    QTest::addColumn<bool>("spin");
    QTest::addColumn<bool>("yaw");
    QTest::addColumn<double>("yawCycles");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("flipCycles");
    QTest::addColumn<int>("index"); // of 4 frames
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("width"); // covered fraction of the centre row
    QTest::addColumn<double>("height"); // and of the centre column

    // NaN cycles is used to check that yaw then behaves as if it were off.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString front = QStringLiteral("front");
    const QString back = QStringLiteral("back");
    const QString flipBack = QStringLiteral("flip back");

    // With no motion, frame 1 shows the whole front canvas.
    QTest::newRow("still") << false << false << 1.0 << false << 1 << 1 << front << 1.0 << 1.0;
    // The cosine a quarter of the way is a tiny positive number, three quarters a tiny negative.
    QTest::newRow("yaw at 0") << false << true << 1.0 << false << 1 << 0 << front << 1.0 << 1.0;
    // A quarter of the way through one yaw cycle, the face is nearly edge-on, so only about 0.08
    // of the centre row is covered while the column stays full.
    QTest::newRow("yaw at 0.25") << false << true << 1.0 << false << 1 << 1 << front << 0.08 << 1.0;
    // Halfway through the yaw the back canvas faces forward at full width.
    QTest::newRow("yaw at 0.5") << false << true << 1.0 << false << 1 << 2 << back << 1.0 << 1.0;
    QTest::newRow("yaw at 0.75") << false << true << 1.0 << false << 1 << 3 << back << 0.08 << 1.0;
    QTest::newRow("flip at 0") << false << false << 1.0 << true << 1 << 0 << front << 1.0 << 1.0;
    // Flip squashes the height rather than the width, and halfway through it shows the flip back
    // canvas.
    QTest::newRow("flip at 0.25") << false << false << 1.0 << true << 1 << 1 << front << 1.0
                                  << 0.08;
    QTest::newRow("flip at 0.5") << false << false << 1.0 << true << 1 << 2 << flipBack << 1.0
                                 << 1.0;
    QTest::newRow("flip at 0.75") << false << false << 1.0 << true << 1 << 3 << flipBack << 1.0
                                  << 0.08;
    // Two far half-turns at once show the front.
    QTest::newRow("both at 0") << false << true << 1.0 << true << 1 << 0 << front << 1.0 << 1.0;
    // Yaw and flip squash at the same time, so both the centre row and the centre column drop to
    // about 0.08.
    QTest::newRow("both at 0.25") << false << true << 1.0 << true << 1 << 1 << front << 0.08
                                  << 0.08;
    QTest::newRow("both at 0.5") << false << true << 1.0 << true << 1 << 2 << front << 1.0 << 1.0;
    QTest::newRow("both at 0.75") << false << true << 1.0 << true << 1 << 3 << front << 0.08
                                  << 0.08;
    // With two flip cycles, frame 1 is already halfway through a flip, so the flip back shows. Yaw
    // is edge-on at that point, so only the width is squashed.
    QTest::newRow("both, only flip far")
        << false << true << 1.0 << true << 2 << 1 << flipBack << 0.08 << 1.0;
    // At frame 2, two flip cycles have completed a full turn while yaw is halfway, so the plain
    // back shows.
    QTest::newRow("both, only yaw far")
        << false << true << 1.0 << true << 2 << 2 << back << 1.0 << 1.0;
    // Zero, negative and NaN yaw cycles each give the unchanged front at frame 2, the same as
    // having yaw off.
    QTest::newRow("yaw without cycles")
        << false << true << 0.0 << false << 1 << 2 << front << 1.0 << 1.0;
    QTest::newRow("yaw with negative cycles")
        << false << true << -1.0 << false << 1 << 2 << front << 1.0 << 1.0;
    QTest::newRow("yaw with nan cycles")
        << false << true << nan << false << 1 << 2 << front << 1.0 << 1.0;
    // Zero flip cycles still gives the flip back at frame 2, the same as one cycle. Negative
    // cycles still squash the height at frame 1 but show the front.
    QTest::newRow("flip with no cycles")
        << false << false << 1.0 << true << 0 << 2 << flipBack << 1.0 << 1.0;
    QTest::newRow("flip with negative cycles")
        << false << false << 1.0 << true << -3 << 1 << front << 1.0 << 0.08;
    // A quarter spin turns the squash with the canvas: edge-on yaw becomes a flat band.
    QTest::newRow("spin turns yaw squash")
        << true << true << 1.0 << false << 1 << 1 << front << 1.0 << 0.08;
}

void TestComposite::faceAndSquash()
{
    QFETCH(bool, spin);
    QFETCH(bool, yaw);
    QFETCH(double, yawCycles);
    QFETCH(bool, flip);
    QFETCH(int, flipCycles);
    QFETCH(int, index);
    QFETCH(QString, face);
    QFETCH(double, width);
    QFETCH(double, height);

    // Each face has its own colour layout, so faceShown can tell which canvas was drawn.
    Composite::Canvases canvases;
    canvases.front = solid(Qt::red);
    canvases.back = halves(Qt::blue, Qt::green);
    canvases.flipBack = halves(Qt::green, Qt::blue);
    Composite::Motion motion;
    motion.spin = spin;
    motion.spinDegPerSec = 360.0; // a quarter turn per frame of 4
    motion.yaw = yaw;
    motion.yawCycles = yawCycles;
    motion.flip = flip;
    motion.flipCycles = flipCycles;

    // Drawn over a transparent background so that coverage measures only the face's own alpha.
    const QImage frame = Composite::drawFrame(canvases, Composite::frameGeometry(motion, index, 4),
                                              Qt::transparent);
    QCOMPARE(frame.size(), QSize(FrameEdge, FrameEdge));
    QCOMPARE(frame.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(faceShown(frame), face);
    // The tolerance is one pixel of the 64-pixel edge.
    const double edgeTolerance = 1.0 / FrameEdge;
    QVERIFY2(std::abs(coverage(frame, true) - width) < edgeTolerance,
             qPrintable(QString::number(coverage(frame, true))));
    QVERIFY2(std::abs(coverage(frame, false) - height) < edgeTolerance,
             qPrintable(QString::number(coverage(frame, false))));
}

void TestComposite::spinMatchesRotatedCanvas_data()
{
    QTest::addColumn<int>("index"); // of 4 frames, a quarter turn each
    QTest::addColumn<double>("degrees");

    QTest::newRow("quarter turn") << 1 << 90.0;
    QTest::newRow("half turn") << 2 << 180.0;
    QTest::newRow("three quarters") << 3 << 270.0;
}

void TestComposite::spinMatchesRotatedCanvas()
{
    QFETCH(int, index);
    QFETCH(double, degrees);

    // Four quadrants, so a turn the wrong way or about the wrong point shows.
    QImage canvas = solid(Qt::red);
    QPainter painter(&canvas);
    painter.fillRect(32, 0, 32, 32, Qt::green);
    painter.fillRect(0, 32, 32, 32, Qt::blue);
    painter.fillRect(32, 32, 32, 32, Qt::white);
    painter.fillRect(4, 4, 8, 2, Qt::black); // a mark that is not symmetric in its quadrant
    painter.end();
    // All three canvases are the same, so only the rotation can make the frame differ from the
    // expected image.
    const Composite::Canvases canvases { canvas, canvas, canvas };
    Composite::Motion motion;
    motion.spin = true;
    motion.spinDegPerSec = 360.0;

    const QImage frame = Composite::drawFrame(canvases, Composite::frameGeometry(motion, index, 4),
                                              Qt::transparent);
    // Rotating by a multiple of 90 degrees keeps the 64x64 size, so the frame can be compared
    // pixel by pixel.
    const QImage expected = canvas.transformed(QTransform().rotate(degrees));
    // imageDifference returns an empty string when every pixel is within 2; otherwise it returns a
    // description, used as the failure message.
    const QString difference = TestSupport::imageDifference(frame, expected, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestComposite::spinAngle_data()
{
    QTest::addColumn<int>("wholeSeconds");
    QTest::addColumn<double>("degPerSec");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("angle");

    // 18 frames per second, 3 seconds: 20/3 degrees per frame, one turn per loop.
    QTest::newRow("default loop, second frame") << 3 << 120.0 << 54 << 1 << 20.0 / 3.0;
    // 53 frames at 20/3 degrees each gives 353 1/3 degrees, so the next frame would close the turn
    // at 360.
    QTest::newRow("default loop, last frame") << 3 << 120.0 << 54 << 53 << 353.0 + 1.0 / 3.0;
    // 2.5 seconds rounded up to 3 at 10 frames per second: the loop does not close.
    QTest::newRow("fractional duration, last frame") << 3 << 144.0 << 30 << 29 << 417.6;
}

void TestComposite::spinAngle()
{
    QFETCH(int, wholeSeconds);
    QFETCH(double, degPerSec);
    QFETCH(int, frameCount);
    QFETCH(int, index);
    QFETCH(double, angle);

    Composite::Motion motion;
    motion.wholeSeconds = wholeSeconds;
    motion.spin = true;
    motion.spinDegPerSec = degPerSec;
    const Composite::FrameGeometry geometry = Composite::frameGeometry(motion, index, frameCount);
    QVERIFY(geometry.rotate);
    QVERIFY2(std::abs(geometry.spinAngle - angle) < 1e-9,
             qPrintable(QString::number(geometry.spinAngle)));

    motion.spin = false;
    // With spin off, the geometry's rotate flag is clear for the same index.
    QVERIFY(!Composite::frameGeometry(motion, index, frameCount).rotate);
}

void TestComposite::frameEdge_data()
{
    QTest::addColumn<int>("sizePx");
    QTest::addColumn<int>("edge");

    // Any size below 32, including negative ones, falls back to an edge of 256; 32 itself is kept.
    QTest::newRow("31 means default") << 31 << 256;
    QTest::newRow("32 is kept") << 32 << 32;
    QTest::newRow("negative means default") << -5 << 256;
}

void TestComposite::frameEdge()
{
    QFETCH(int, sizePx);
    QFETCH(int, edge);
    QCOMPARE(Composite::frameEdge(sizePx), edge);
}

void TestComposite::backFace_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("backName"); // in the fixture folder; empty for none
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("upsideDown");
    QTest::addColumn<bool>("blockSimulation"); // a folder stands at the simulated file's name
    QTest::addColumn<uint>("backMargin"); // back canvas at (4, 4): margin unless cropped
    QTest::addColumn<uint>("backTopLeft"); // back canvas at (10, 10): the top-left quadrant
    QTest::addColumn<uint>("flipBackTopLeft"); // flip back canvas at (10, 10)
    QTest::addColumn<bool>("logged");

    const QString back = QStringLiteral("back.png");
    // The front's top-left is red, bottom-right white; the back is yellow above cyan.
    QTest::newRow("no back image") << false << QString() << false << false << false << uint(Black)
                                   << uint(Red) << uint(Red) << false;
    // Cropping removes the margin, so (4, 4) already lies inside the red quadrant.
    QTest::newRow("no back image, cropped") << false << QString() << true << false << false
                                            << uint(Red) << uint(Red) << uint(Red) << false;
    // Upside down, the flip back is turned half a turn, which brings the front's bottom-right
    // white to the top-left.
    QTest::newRow("no back image, upside down") << false << QString() << false << true << false
                                                << uint(Black) << uint(Red) << uint(White) << false;
    QTest::newRow("back image") << false << back << false << false << false << uint(Black)
                                << uint(Yellow) << uint(Yellow) << false;
    QTest::newRow("back image, cropped, upside down")
        << false << back << true << true << false << uint(Yellow) << uint(Yellow) << uint(Cyan)
        << false;
    // A missing or undecodable back image falls back to the front without an error or a log line.
    QTest::newRow("missing back image") << false << QStringLiteral("missing.png") << false << false
                                        << false << uint(Black) << uint(Red) << uint(Red) << false;
    QTest::newRow("undecodable back image")
        << false << QStringLiteral("notes.txt") << false << false << false << uint(Black)
        << uint(Red) << uint(Red) << false;
    // The simulated backside is mirrored: its top-left is the front's top-right, green.
    QTest::newRow("simulation replaces back image")
        << true << back << false << false << false << uint(Black) << uint(SimGreen)
        << uint(SimGreen) << false;
    // The simulated back is mirrored, with green at the top-left and blue at the bottom-right;
    // turned half a turn, blue moves to the top-left.
    QTest::newRow("simulation, upside down")
        << true << QString() << false << true << false << uint(Black) << uint(SimGreen)
        << uint(SimBlue) << false;
    QTest::newRow("simulation, cropped")
        << true << QString() << true << false << false << uint(SimGreen) << uint(SimGreen)
        << uint(SimGreen) << false;
    // When simulation fails, the back face falls back to the front, not to back.png, and the
    // failure is logged once.
    QTest::newRow("failed simulation, upside down")
        << true << back << false << true << true << uint(Black) << uint(Red) << uint(White) << true;
}

void TestComposite::backFace()
{
    QFETCH(bool, simulate);
    QFETCH(QString, backName);
    QFETCH(bool, crop);
    QFETCH(bool, upsideDown);
    QFETCH(bool, blockSimulation);
    QFETCH(uint, backMargin);
    QFETCH(uint, backTopLeft);
    QFETCH(uint, flipBackTopLeft);
    QFETCH(bool, logged);

    // A folder at the simulated name makes saving the simulated backside fail.
    if (blockSimulation)
        QVERIFY(QDir(m_user->tempDir()).mkdir(SimulatedName));
    // The fake convert program is used so that no real ImageMagick is needed for this test.
    TestSupport::ScopedPath path(m_fakeMagickDir);
    Composite::Request request = baseRequest();
    request.backPath = backName.isEmpty() ? QString() : filePath(backName);
    request.cropToContent = crop;
    QStringList log;
    Composite::WindowQueries queries;
    // The queries stand in for the window: two report this row's settings and the third collects
    // log lines.
    queries.simulateBackside = [simulate] { return simulate; };
    queries.upsideDown = [upsideDown] { return upsideDown; };
    queries.log = [&log](const QString &line) { log << line; };

    Composite::Run run;
    QString err = QStringLiteral("untouched");
    // Preparation still succeeds when the simulation fails, and err is left untouched; the failure
    // only appears in the log.
    QVERIFY(Composite::prepareRun(request, queries, &run, &err));
    QCOMPARE(err, QStringLiteral("untouched"));
    QCOMPARE(run.frameCount, 4);
    QCOMPARE(run.canvases.front.size(), QSize(32, 32));
    QCOMPARE(run.canvases.back.size(), QSize(32, 32));
    QCOMPARE(hex(premultipliedPixel(run.canvases.back, 4, 4)), hex(backMargin));
    QCOMPARE(hex(premultipliedPixel(run.canvases.back, 10, 10)), hex(backTopLeft));
    QCOMPARE(hex(premultipliedPixel(run.canvases.flipBack, 10, 10)), hex(flipBackTopLeft));
    // The logged line carries the simulation's own error text, including the full path it could
    // not write.
    const QStringList expectedLog = logged
        ? QStringList { QStringLiteral("Backside simulation failed: Could not save simulated "
                                       "backside to: %1")
                            .arg(simulatedPath()) }
        : QStringList();
    QCOMPARE(log, expectedLog);
}

void TestComposite::checkOrder_data()
{
    QTest::addColumn<QString>("frontName");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("magick"); // "none", "fake" or "failing"
    QTest::addColumn<QString>("message");

    const QString front = QStringLiteral("front.png");
    const QString none = QStringLiteral("none");
    const QString fake = QStringLiteral("fake");
    // A missing front is reported before anything else, even when ImageMagick is available.
    QTest::newRow("missing front") << QStringLiteral("missing.png") << 4 << 1 << fake
                                   << QStringLiteral("Front image does not exist.");
    // With a frame rate of 0 and no ImageMagick, the frame-rate message wins, so FPS and duration
    // are checked before the ImageMagick lookup.
    QTest::newRow("no frame rate before ImageMagick")
        << front << 0 << 1 << none << QStringLiteral("FPS and duration must be > 0.");
    QTest::newRow("no duration") << front << 4 << 0 << fake
                                 << QStringLiteral("FPS and duration must be > 0.");
    // An undecodable front with no ImageMagick reports the missing program, so the lookup happens
    // before the front is decoded.
    QTest::newRow("no ImageMagick before decoding")
        << QStringLiteral("notes.txt") << 4 << 1 << none
        << QStringLiteral("ImageMagick not found (install imagemagick).");
    QTest::newRow("front is a folder") << QStringLiteral("folder") << 4 << 1 << fake
                                       << QStringLiteral("Failed to load front image.");
    // The exit code and the program's stderr output, trailing newline included, end up in the
    // message.
    QTest::newRow("assembly fails") << front << 4 << 1 << QStringLiteral("failing")
                                    << QStringLiteral("ImageMagick failed (exit 1): boom\n");
}

void TestComposite::checkOrder()
{
    QFETCH(QString, frontName);
    QFETCH(int, fps);
    QFETCH(int, seconds);
    QFETCH(QString, magick);
    QFETCH(QString, message);

    // "none" uses the empty folder, so no convert program is found on the path.
    const QString dir = magick == QLatin1String("fake") ? m_fakeMagickDir
        : magick == QLatin1String("failing")            ? m_failingMagickDir
                                                        : m_emptyDir;
    TestSupport::ScopedPath path(dir);
    TestSupport::ScopedWorkingDir workingDir;
    Composite::Request request = baseRequest();
    request.frontPath = filePath(frontName);
    request.fps = fps;
    request.motion.wholeSeconds = seconds;
    int simulateAsked = 0;
    Composite::WindowQueries queries;
    // Counts how often the back-face setting is asked for; it should only be asked once the front
    // has loaded.
    queries.simulateBackside = [&simulateAsked] {
        ++simulateAsked;
        return false;
    };

    QString err;
    QVERIFY(!Composite::generateGif(request, queries, &err));
    QCOMPARE(err, message);
    // Passing a null err must give the same failure without writing anywhere.
    QVERIFY(!Composite::generateGif(request, queries, nullptr));
    // The back face is looked at only once the front has loaded; no frame folder stays behind.
    QCOMPARE(simulateAsked > 0, magick == QLatin1String("failing"));
    QCOMPARE(workingDir.entries(), QStringList());
}

void TestComposite::writesLoopingGif()
{
    if (m_realMagickDir.isEmpty())
        QSKIP("Debian's ImageMagick is not installed");
    TestSupport::ScopedPath path(m_realMagickDir);
    TestSupport::ScopedWorkingDir workingDir;
    Composite::Request request = baseRequest();
    request.backPath = filePath(QStringLiteral("back.png"));

    QString err;
    // Empty queries exercise generateGif's defaults when the window supplies nothing.
    QVERIFY2(Composite::generateGif(request, {}, &err), qPrintable(err));
    const TestSupport::GifInfo gif = TestSupport::readGif(request.outputPath);
    QVERIFY(gif.readable);
    QCOMPARE(gif.frameCount, 4);
    QCOMPARE(gif.loopCount, -1);
    // 250 ms per frame corresponds to the request's 4 frames per second.
    QCOMPARE(gif.delaysMs.first(), 250);
    QCOMPARE(gif.frames.first().size(), QSize(32, 32));
    // Frame 0 is the front canvas as it is; frame 2, halfway through the flip, the back.
    const QImage frontCanvas
        = ImageOps::makeSquareCanvas(QImage(request.frontPath), 32, request.backgroundColor);
    // A tolerance of 8 per channel allows for the colour reduction of the GIF format.
    const QString difference = TestSupport::imageDifference(gif.frames.at(0), frontCanvas, 8);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(near(gif.frames.at(2).pixel(10, 10), Yellow, 8));
    // Any frame files made during the run must be gone from the working directory.
    QCOMPARE(workingDir.entries(), QStringList());
}

void TestComposite::windowReads_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<uint>("margin"); // frame 2 (flip back, full size) at (4, 4)
    QTest::addColumn<uint>("topLeft"); // and at (10, 10)
    QTest::addColumn<QString>("logLine");

    // Each row names a set-up step for the window, then the expected colours at (4, 4) and (10,
    // 10) in frame 2, and the start of an expected log line.
    QTest::newRow("upside-down radio")
        << QStringLiteral("radio") << uint(Black) << uint(SimBlue) << QString();
    QTest::newRow("stored upside-down without the radio")
        << QStringLiteral("stored 2") << uint(Black) << uint(SimBlue) << QString();
    // With the radios unused, the stored mode alone decides the back face: normal shows the
    // mirrored green, upside down shows blue.
    QTest::newRow("stored normal without the radio")
        << QStringLiteral("stored 1") << uint(Black) << uint(SimGreen) << QString();
    QTest::newRow("back path is trimmed")
        << QStringLiteral("spaced back path") << uint(Black) << uint(Yellow) << QString();
    QTest::newRow("crop box") << QStringLiteral("crop") << uint(Red) << uint(Red) << QString();
    // A blocked simulation falls back to the front, red at the top-left, and logs the failure with
    // the window's prefix.
    QTest::newRow("failed simulation is logged")
        << QStringLiteral("blocked") << uint(Black) << uint(Red)
        << QStringLiteral("[Plorvex] Backside simulation failed: Could not save simulated backside "
                          "to: ");
}

void TestComposite::windowReads()
{
    QFETCH(QString, setUp);
    QFETCH(uint, margin);
    QFETCH(uint, topLeft);
    QFETCH(QString, logLine);

    if (m_realMagickDir.isEmpty())
        QSKIP("Debian's ImageMagick is not installed");
    TestSupport::ScopedPath path(m_realMagickDir);
    TestSupport::ScopedWorkingDir workingDir;
    MainWindow window;
    auto *upsideDownRadio
        = window.findChild<QRadioButton *>(QStringLiteral("radioSimBackfaceUpsideDown"));
    QVERIFY(upsideDownRadio);
    if (setUp == QLatin1String("radio"))
        upsideDownRadio->setChecked(true);
    if (setUp.startsWith(QLatin1String("stored"))) {
        // After the rename, a lookup by the radio's object name finds nothing, and the row checks
        // that the stored mode still picks the face.
        upsideDownRadio->setObjectName(QStringLiteral("renamed"));
        Settings::setBackfaceMode(setUp.endsWith(QLatin1Char('2')) ? Settings::BackfaceUpsideDown
                                                                   : Settings::BackfaceNormal);
    }
    if (setUp == QLatin1String("spaced back path")) {
        // The path is padded with spaces; the yellow expected for this row shows the window trims
        // it before use.
        window.findChild<QLineEdit *>(QStringLiteral("editBackPath"))
            ->setText(QStringLiteral("  %1  ").arg(filePath(QStringLiteral("back.png"))));
    }
    if (setUp == QLatin1String("crop"))
        window.findChild<QCheckBox *>(QStringLiteral("checkCropToContent"))->setChecked(true);
    if (setUp == QLatin1String("blocked")) {
        // The folder blocks the simulated file while the normal radio asks for a simulation, so
        // the failure path is taken.
        QVERIFY(QDir(m_user->tempDir()).mkdir(SimulatedName));
        window.findChild<QRadioButton *>(QStringLiteral("radioSimBackface"))->setChecked(true);
    }

    QStringList lines;
    capturedLines = &lines;
    // The handler is installed only around the call, so only lines logged while generating are
    // collected.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const QString output = filePath(QStringLiteral("window.gif"));
    QString err;
    const bool ok
        = window.generateCompositeGif(filePath(QStringLiteral("front.png")), output, 4, 1, 32,
                                      false, 0.0, false, 0.0, true, 1, Qt::black, &err);
    // The previous handler is restored before any check that could return early. Otherwise
    // capturedLines would point at this local list after it is gone.
    qInstallMessageHandler(previous);
    capturedLines = nullptr;
    QVERIFY2(ok, qPrintable(err));

    const TestSupport::GifInfo gif = TestSupport::readGif(output);
    QCOMPARE(gif.frameCount, 4);
    const QImage halfway = gif.frames.at(2);
    QVERIFY2(near(halfway.pixel(4, 4), margin, 8), qPrintable(hex(halfway.pixel(4, 4))));
    QVERIFY2(near(halfway.pixel(10, 10), topLeft, 8), qPrintable(hex(halfway.pixel(10, 10))));
    // Only simulation-failure lines count, since the window may log other lines during a run.
    const QStringList logged = lines.filter(QStringLiteral("Backside simulation failed"));
    if (logLine.isEmpty()) {
        QCOMPARE(logged, QStringList());
    } else {
        QCOMPARE(logged.size(), 1);
        // Only the prefix is checked, because the path that follows depends on the temporary
        // folder.
        QVERIFY2(logged.first().startsWith(logLine), qPrintable(logged.first()));
    }
}

QTEST_MAIN(TestComposite)
#include "tst_composite.moc"
