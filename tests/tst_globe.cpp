// Qt
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Local
#include "engine/globe.h"
#include "testsupport.h"

// std
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// A 201 x 101 texture keeps each column (0..200) and each row (0..100) inside one colour channel,
// so red and green can hold them. The rows below map longitude -pi..pi onto columns 0..200 and
// latitude -pi/2..pi/2 onto rows 0..100.
constexpr int kTextureWidth = 201;
constexpr int kTextureHeight = 101;
// These blue values tell the front texture from the back in a sampled colour.
constexpr int kFrontBlue = 0;
constexpr int kBackBlue = 200;
// The largest mean per-channel difference, on the 0..255 scale, allowed between a GIF frame and
// the same frame rendered directly.
constexpr double kGifMeanTolerance = 2.0;

// Red holds the texel's column and green its row, so a sampled colour tells where on the
// texture it came from; blue tells front from back.
QImage coordinateTexture(int blue)
{
    // Non-premultiplied, with alpha 255 everywhere, so the colours are stored exactly as given.
    QImage texture(kTextureWidth, kTextureHeight, QImage::Format_ARGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            texture.setPixel(x, y, qRgba(x, y, blue, 255));
    return texture;
}

// Four flat quadrants: few colours, so a GIF's palette keeps them nearly exact.
QImage quadrantTexture(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    QImage texture(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < texture.height(); ++y) {
        for (int x = 0; x < texture.width(); ++x) {
            // A 40 x 20 texture splits into four blocks of 20 x 10.
            const bool left = x < texture.width() / 2;
            const QRgb colour = y < texture.height() / 2 ? (left ? topLeft : topRight)
                                                         : (left ? bottomLeft : bottomRight);
            texture.setPixel(x, y, colour);
        }
    }
    return texture;
}

QImage solidTexture(QRgb colour)
{
    // Every sample gives this one colour, wherever it falls and however neighbouring texels are
    // blended.
    QImage texture(8, 4, QImage::Format_ARGB32);
    texture.fill(colour);
    return texture;
}

// 2 x 2 texels: top left, top right, bottom left, bottom right.
QImage quadTexture(QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    QImage texture(2, 2, QImage::Format_ARGB32);
    texture.setPixel(0, 0, topLeft);
    texture.setPixel(1, 0, topRight);
    texture.setPixel(0, 1, bottomLeft);
    texture.setPixel(1, 1, bottomRight);
    return texture;
}

// The frame's stored (premultiplied) value, untouched by QImage's conversions.
QRgb rawPixel(const QImage &frame, int x, int y)
{
    // The frames hold 32 bits per pixel, so the scan line reads as an array of QRgb.
    return reinterpret_cast<const QRgb *>(frame.constScanLine(y))[x];
}

QString hex(QRgb value)
{
    // Eight hex digits, alpha first, so a failed comparison prints both values readably. For
    // example, qRgb(100, 80, 0) prints as #ff645000.
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Mean absolute difference per channel. A GIF's palette is dithered, so single pixels may be
// far off while the picture as a whole stays close.
double meanDifference(const QImage &actual, const QImage &expected)
{
    // Both images are premultiplied, so fully transparent pixels compare equal whatever colour
    // they carry.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size())
        return 255;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = rawPixel(a, x, y);
            const QRgb q = rawPixel(b, x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // Averaged over four channels and every pixel.
    return total / (4.0 * a.width() * a.height());
}

QString writeImage(const QString &dir, const QString &name, const QImage &image)
{
    const QString path = QDir(dir).filePath(name);
    // An empty path means the save failed, which initTestCase checks for.
    return image.save(path, "PNG") ? path : QString();
}

QString writeText(const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    // Text under a .png name, so the name alone does not make the file loadable.
    return TestSupport::writeFile(path, "not an image\n") ? path : QString();
}

} // namespace

// Tests Globe's sampling, frame rendering, texture loading and GIF generation. generatorFrameSize
// and generatorTurnsFrameByFrame need an installed ImageMagick and skip without one.
class TestGlobe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sampleTexture_data();
    void sampleTexture();
    void sampleTextureTransparency_data();
    void sampleTextureTransparency();

    void framePixels_data();
    void framePixels();
    void tumbleWholeTurnMatchesVerticalHalfTurn();
    void discAndEmptyColour_data();
    void discAndEmptyColour();
    void partlyTransparentTexture_data();
    void partlyTransparentTexture();
    void softEdgedLogo_data();
    void softEdgedLogo();
    void missingFrontGivesFill();

    void loadTextures_data();
    void loadTextures();
    void generatorChecks_data();
    void generatorChecks();
    void generatorFrameSize_data();
    void generatorFrameSize();
    void generatorTurnsFrameByFrame();

private:
    QString fakeMagickDir();
    QString realMagickDir();

    // Holds the shared texture and, after initTestCase, serves as the working folder. So its
    // removal at the end also takes any run folders the tests leave.
    QTemporaryDir m_dir;
    // The coordinate texture saved by initTestCase, used by generatorFrameSize.
    QString m_textureFile;
};

void TestGlobe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A front-blue coordinate texture on disk, for the generator tests that load from a path.
    m_textureFile
        = writeImage(m_dir.path(), QStringLiteral("texture.png"), coordinateTexture(kFrontBlue));
    QVERIFY(!m_textureFile.isEmpty());
    // The generator's temporary folders go to the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

QString TestGlobe::fakeMagickDir()
{
    const QString dir = m_dir.filePath(QStringLiteral("fakebin"));
    // mkpath also succeeds when the folder exists, so repeated calls reuse it.
    QDir().mkpath(dir);
    TestSupport::writeFakeProgram(dir, QStringLiteral("convert"),
                                  TestSupport::writeGifToLastArgument());
    return dir;
}

QString TestGlobe::realMagickDir()
{
    const QString dir = m_dir.filePath(QStringLiteral("realbin"));
    QDir().mkpath(dir);
    // Empty when no ImageMagick could be linked; the callers then skip.
    return TestSupport::linkRealImageMagick(dir) ? dir : QString();
}

void TestGlobe::sampleTexture_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<bool>("withBack");
    QTest::addColumn<QRgb>("expected");

    // (0, 0) lands on column 100, row 50, which fits column = (lon + pi) / 2pi * 200 and row =
    // (lat + pi/2) / pi * 100.
    QTest::newRow("centre") << 0.0 << 0.0 << true << qRgb(100, 50, kFrontBlue);
    QTest::newRow("near edge top") << -kPi / 2 << -kPi / 2 << true << qRgb(50, 0, kFrontBlue);
    // The boundary longitude pi/2 still belongs to the front.
    QTest::newRow("near edge included") << kPi / 2 << 0.0 << true << qRgb(150, 50, kFrontBlue);
    // Past pi/2 the back is sampled at the longitude shifted by pi: 3pi/4 gives back column 75,
    // and -3pi/4 gives 125.
    QTest::newRow("far side shows back middle")
        << 3 * kPi / 4 << 0.0 << true << qRgb(75, 50, kBackBlue);
    QTest::newRow("far side west wraps") << -3 * kPi / 4 << 0.0 << true << qRgb(125, 50, kBackBlue);
    // Without a back, the front itself covers the far side: 3pi/4 samples front column 175.
    QTest::newRow("far side wraps front")
        << 3 * kPi / 4 << 0.0 << false << qRgb(175, 50, kFrontBlue);
    // The extremes land on column 200 and row 100, and on column 0 and row 0.
    QTest::newRow("east bottom corner") << kPi << kPi / 2 << false << qRgb(200, 100, kFrontBlue);
    QTest::newRow("west top corner") << -kPi << -kPi / 2 << false << qRgb(0, 0, kFrontBlue);
}

void TestGlobe::sampleTexture()
{
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(bool, withBack);
    QFETCH(QRgb, expected);

    const QImage back = withBack ? coordinateTexture(kBackBlue) : QImage();
    // These texels are opaque, so the white empty colour never shows.
    const QRgb actual
        = Globe::sampleTexture(coordinateTexture(kFrontBlue), back, lon, lat, Qt::white);
    QCOMPARE(hex(actual), hex(expected));
}

void TestGlobe::sampleTextureTransparency_data()
{
    QTest::addColumn<QImage>("texture");
    QTest::addColumn<QColor>("emptyColor");
    QTest::addColumn<QRgb>("expected");

    // Sampled at lon 0, top row: halfway between the two top texels.
    const QRgb clearRed = qRgba(255, 0, 0, 0);
    const QRgb white = qRgba(255, 255, 255, 255);
    const QImage allClear = quadTexture(clearRed, clearRed, clearRed, clearRed);
    QTest::newRow("all clear on white") << allClear << QColor(Qt::white) << white;
    QTest::newRow("all clear on black") << allClear << QColor(Qt::black) << qRgba(0, 0, 0, 255);
    QTest::newRow("all clear on transparent")
        << allClear << QColor(Qt::transparent) << qRgba(0, 0, 0, 0);
    // Half of an opaque white texel: its colour stays white, at half alpha (127.5 rounds up);
    // on an opaque empty colour it is laid over that colour.
    const QImage softEdge = quadTexture(0, white, 0, 0);
    QTest::newRow("soft edge on transparent keeps its colour")
        << softEdge << QColor(Qt::transparent) << qRgba(255, 255, 255, 128);
    QTest::newRow("soft edge on white") << softEdge << QColor(Qt::white) << white;
    QTest::newRow("soft edge on black")
        << softEdge << QColor(Qt::black) << qRgba(128, 128, 128, 255);
    // Alpha 160 (159.5); red 255 * 127.5 / 159.5 = 203.8, blue 64 * 127.5 / 159.5 = 51.2.
    QTest::newRow("colours weigh by alpha")
        << quadTexture(qRgb(255, 0, 0), qRgba(0, 0, 255, 64), 0, 0) << QColor(Qt::transparent)
        << qRgba(204, 0, 51, 160);
    // The lower texels weigh nothing here but still count as surrounding texels.
    QTest::newRow("clear row over opaque row")
        << quadTexture(0, 0, white, white) << QColor(Qt::transparent) << qRgba(0, 0, 0, 0);
    // Converting to RGB32 makes texel 0 opaque black, so the halfway sample is mid grey even over
    // white.
    QTest::newRow("opaque texture without alpha")
        << QImage(quadTexture(0, white, 0, 0).convertToFormat(QImage::Format_RGB32))
        << QColor(Qt::white) << qRgba(128, 128, 128, 255);
}

void TestGlobe::sampleTextureTransparency()
{
    QFETCH(QImage, texture);
    QFETCH(QColor, emptyColor);
    QFETCH(QRgb, expected);

    // Every row samples the top row at lon 0 with no back texture.
    const QRgb actual = Globe::sampleTexture(texture, QImage(), 0.0, -kPi / 2, emptyColor);
    QCOMPARE(hex(actual), hex(expected));
}

void TestGlobe::framePixels_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("axis");
    QTest::addColumn<bool>("withBack");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("expected");

    // A 64 px frame: R = 32, so pixel (32, 32) is the disc's centre and (16, 16) lies at
    // x = y = -0.5, z = 0.707 (shaded 0.75). Expected colours are (column, row, blue) of the
    // texel seen, times the shade, rounded half up.
    const int h = GlobeAxisHorizontal;
    // Both axes come from the Globe header; the rows pass them as plain ints.
    const int v = GlobeAxisVertical;
    QTest::newRow("start centre full brightness")
        << 0.0 << h << true << QPoint(32, 32) << qRgb(100, 50, kFrontBlue);
    // Column 80.4, row 33.3 of the texture: its top left, upright and unmirrored.
    QTest::newRow("start top left") << 0.0 << h << true << QPoint(16, 16) << qRgb(60, 25, 0);
    // (48, 48) mirrors (16, 16) across the centre: column 119.6, row 66.7, shaded 0.75 to 90 and
    // 50.
    QTest::newRow("start bottom right") << 0.0 << h << true << QPoint(48, 48) << qRgb(90, 50, 0);
    // Column (w - 1) / 4 = 50 at depth 0: 50 * 0.75 = 37.5 rounds up.
    QTest::newRow("quarter turn centre") << 90.0 << h << false << QPoint(32, 32) << qRgb(38, 38, 0);
    QTest::newRow("quarter turn rim far side")
        << 90.0 << h << false << QPoint(0, 32) << qRgb(0, 50, 0);
    QTest::newRow("quarter turn rim shows back")
        << 90.0 << h << true << QPoint(0, 32) << qRgb(100, 50, kBackBlue);
    // On a half turn with a back, the disc's centre shows the back's centre.
    QTest::newRow("half turn back centre")
        << 180.0 << h << true << QPoint(32, 32) << qRgb(100, 50, kBackBlue);
    // Same texel position as the start view's top left, now on the back: blue 200 times 0.75 gives
    // 150.
    QTest::newRow("half turn back top left")
        << 180.0 << h << true << QPoint(16, 16) << qRgb(60, 25, 150);
    // Without a back the front's right quarter shows on the left half and its edges meet in
    // the middle: column 183.3 at depth 0.866; columns 199 and 1 beside the centre line.
    QTest::newRow("half turn front right quarter on left")
        << 180.0 << h << false << QPoint(16, 32) << qRgb(158, 43, 0);
    QTest::newRow("half turn right edge left of centre")
        << 180.0 << h << false << QPoint(31, 32) << qRgb(199, 50, 0);
    QTest::newRow("half turn left edge right of centre")
        << 180.0 << h << false << QPoint(33, 32) << qRgb(1, 50, 0);
    // Turned over the top: the screen's top left shows the back's bottom right.
    QTest::newRow("vertical half turn back upside down")
        << 180.0 << v << true << QPoint(16, 16) << qRgb(90, 50, 150);
}

void TestGlobe::framePixels()
{
    QFETCH(double, angle);
    QFETCH(int, axis);
    QFETCH(bool, withBack);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, expected);

    const QImage back = withBack ? coordinateTexture(kBackBlue) : QImage();
    const QImage frame = Globe::renderFrame(coordinateTexture(kFrontBlue), back, angle, 64,
                                            Qt::transparent, Qt::white, axis);
    // Frames are square at the requested edge and premultiplied, so rawPixel reads stored values.
    QCOMPARE(frame.size(), QSize(64, 64));
    QCOMPARE(frame.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(hex(rawPixel(frame, pixel.x(), pixel.y())), hex(expected));
}

void TestGlobe::tumbleWholeTurnMatchesVerticalHalfTurn()
{
    const QImage front = coordinateTexture(kFrontBlue);
    const QImage back = coordinateTexture(kBackBlue);
    // An odd size puts no pixel exactly on the rim, where z' = 0 would leave the choice of
    // hemisphere to rounding.
    const QImage vertical
        = Globe::renderFrame(front, back, 180, 95, Qt::transparent, Qt::white, GlobeAxisVertical);
    const QImage tumble
        = Globe::renderFrame(front, back, 360, 95, Qt::transparent, Qt::white, GlobeAxisTumble);
    QCOMPARE(TestSupport::imageDifference(tumble, vertical, 1), QString());
    // and it is not simply the start view
    const QImage start
        = Globe::renderFrame(front, back, 0, 95, Qt::transparent, Qt::white, GlobeAxisTumble);
    // A whole tumble must differ from the start view, so the match above is not trivial.
    QVERIFY(!TestSupport::imageDifference(tumble, start, 1).isEmpty());
}

void TestGlobe::discAndEmptyColour_data()
{
    QTest::addColumn<QColor>("emptyColor");
    QTest::addColumn<QRgb>("centre");
    QTest::addColumn<QRgb>("rim");

    // 255 * 0.75 = 191.25 at the rim.
    QTest::newRow("white") << QColor(Qt::white) << qRgb(255, 255, 255) << qRgb(191, 191, 191);
    QTest::newRow("black") << QColor(Qt::black) << qRgb(0, 0, 0) << qRgb(0, 0, 0);
    QTest::newRow("transparent") << QColor(Qt::transparent) << QRgb(0) << QRgb(0);
}

void TestGlobe::discAndEmptyColour()
{
    QFETCH(QColor, emptyColor);
    QFETCH(QRgb, centre);
    QFETCH(QRgb, rim);

    // A fully transparent texture, so the disc shows only the empty colour, shaded toward the rim.
    const QImage frame = Globe::renderFrame(solidTexture(0), QImage(), 0, 64, Qt::transparent,
                                            emptyColor, GlobeAxisHorizontal);
    QCOMPARE(hex(rawPixel(frame, 32, 32)), hex(centre));
    // The disc has radius 32 round pixel (32, 32), rim included, no half-pixel offset.
    for (const QPoint p : { QPoint(0, 32), QPoint(32, 0) })
        QCOMPARE(hex(rawPixel(frame, p.x(), p.y())), hex(rim));
    // Just outside the rim, and at all four corners, pixels stay zero, the transparent fill.
    for (const QPoint p : { QPoint(0, 31), QPoint(31, 0), QPoint(0, 0), QPoint(63, 0),
                            QPoint(0, 63), QPoint(63, 63) })
        QCOMPARE(hex(rawPixel(frame, p.x(), p.y())), hex(0));
    // Everywhere: untouched, or the empty colour shaded between 0.75 and 1.
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb value = rawPixel(frame, x, y);
            // Zero is the transparent fill outside the disc.
            if (value == 0)
                continue;
            QCOMPARE(qAlpha(value), 255);
            // The empty colours are greys, so checking red between the rim and centre values
            // covers the shading range.
            QVERIFY2(qRed(value) >= qRed(rim) && qRed(value) <= qRed(centre),
                     qPrintable(hex(value)));
        }
    }
}

void TestGlobe::partlyTransparentTexture_data()
{
    QTest::addColumn<QColor>("emptyColor");
    QTest::addColumn<QRgb>("centre");
    QTest::addColumn<QRgb>("rim");

    // Shaded 0.75 at the rim before premultiplying; alpha keeps its value.
    QTest::newRow("on transparent stays see-through")
        << QColor(Qt::transparent) << qPremultiply(qRgba(200, 100, 50, 128))
        << qPremultiply(qRgba(150, 75, 38, 128));
    // Laid over white: (200 * 128 + 255 * 127) / 255 = 227.4 and so on, then shaded.
    QTest::newRow("on white is solid")
        << QColor(Qt::white) << qRgb(227, 177, 152) << qRgb(170, 133, 114);
}

void TestGlobe::partlyTransparentTexture()
{
    QFETCH(QColor, emptyColor);
    QFETCH(QRgb, centre);
    QFETCH(QRgb, rim);

    // A half-transparent texel, alpha 128, covers the whole texture.
    const QImage frame = Globe::renderFrame(solidTexture(qRgba(200, 100, 50, 128)), QImage(), 0, 64,
                                            Qt::transparent, emptyColor, GlobeAxisHorizontal);
    // The centre is unshaded, so it shows the texel itself (or the texel laid over white).
    QCOMPARE(hex(rawPixel(frame, 32, 32)), hex(centre));
    QCOMPARE(hex(rawPixel(frame, 0, 32)), hex(rim));
}

void TestGlobe::softEdgedLogo_data()
{
    QTest::addColumn<QColor>("emptyColor");

    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("transparent") << QColor(Qt::transparent);
}

// A white logo with anti-aliased edges on a clear background, as most logos are.
void TestGlobe::softEdgedLogo()
{
    QFETCH(QColor, emptyColor);

    // A white disc of radius 17.3 on a clear background. The radius is not a whole number, so
    // antialiasing leaves partly transparent edge pixels.
    QImage logo(120, 60, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(60, 30), 17.3, 17.3);
    }
    // A fully clear texture of the same size, used for comparison.
    QImage clear(logo.size(), QImage::Format_ARGB32);
    clear.fill(Qt::transparent);

    // An odd size of 97 gives a radius of 48.5. inDisc below tests pixel coordinates against that
    // radius.
    const int size = 97;
    const double radius = size / 2.0;
    for (const double angle : { 0.0, 37.0, 90.0 }) {
        const QImage frame = Globe::renderFrame(logo, QImage(), angle, size, Qt::transparent,
                                                emptyColor, GlobeAxisHorizontal);
        int softPixels = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb value = rawPixel(frame, x, y);
                const bool inDisc
                    = (x - radius) * (x - radius) + (y - radius) * (y - radius) <= radius * radius;
                const QString where = QStringLiteral("%1 at (%2, %3), angle %4")
                                          .arg(hex(value))
                                          .arg(x)
                                          .arg(y)
                                          .arg(angle);
                // Over an opaque empty colour, no pixel inside the disc may be see-through.
                if (inDisc && emptyColor.alpha() == 255)
                    QVERIFY2(qAlpha(value) == 255, qPrintable(where));
                // Partly transparent pixels are counted anywhere in the frame.
                if (qAlpha(value) > 0 && qAlpha(value) < 255)
                    ++softPixels;
                // Seen through: white shaded by at least 0.75 is 191 or more; a dark halo is
                // far below.
                if (emptyColor.alpha() == 0 && qAlpha(value) >= 128)
                    QVERIFY2(qMin(qRed(qUnpremultiply(value)), qBlue(qUnpremultiply(value))) >= 189,
                             qPrintable(where));
            }
        }
        // On white, the white logo must vanish: the frame matches one rendered from a fully clear
        // texture.
        if (emptyColor == QColor(Qt::white)) {
            const QImage allWhite = Globe::renderFrame(
                clear, QImage(), angle, size, Qt::transparent, emptyColor, GlobeAxisHorizontal);
            QCOMPARE(TestSupport::imageDifference(frame, allWhite, 1), QString());
        }
        // The edge is still soft where the background shows through.
        QCOMPARE(softPixels > 0, emptyColor.alpha() == 0);
    }
}

void TestGlobe::missingFrontGivesFill()
{
    // The front is null, so the whole frame is the black fill. The back is not drawn, although 180
    // degrees would face it.
    const QImage frame = Globe::renderFrame(QImage(), coordinateTexture(kBackBlue), 180, 64,
                                            Qt::black, Qt::white, GlobeAxisHorizontal);
    QImage black(64, 64, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    QCOMPARE(TestSupport::imageDifference(frame, black), QString());

    // With a texture the fill stays outside the disc.
    const QImage drawn = Globe::renderFrame(coordinateTexture(kFrontBlue), QImage(), 0, 64,
                                            Qt::black, Qt::white, GlobeAxisHorizontal);
    // Corner (0, 0) lies outside the disc and gets the black fill.
    QCOMPARE(hex(rawPixel(drawn, 0, 0)), hex(qRgb(0, 0, 0)));
}

void TestGlobe::loadTextures_data()
{
    QTest::addColumn<QString>("backKind");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<bool>("expectBack");

    const QSize full(1000, 500);
    // Each back that cannot be used leaves back null without making loading fail.
    QTest::newRow("no back") << QString() << 100.0 << full << false;
    QTest::newRow("back is a folder") << QStringLiteral("folder") << 100.0 << full << false;
    QTest::newRow("back is no image") << QStringLiteral("text") << 100.0 << full << false;
    QTest::newRow("back missing") << QStringLiteral("missing") << 100.0 << full << false;
    QTest::newRow("back loads") << QStringLiteral("image") << 100.0 << full << true;
    // 100.1 - 100 is just under 0.1 in double precision.
    QTest::newRow("zoom within a tenth") << QStringLiteral("image") << 100.1 << full << true;
    // 1000 / 1.002 = 998 and 500 / 1.002 = 499: zooming in past 100 yields a smaller texture.
    QTest::newRow("zoom in") << QStringLiteral("image") << 100.2 << QSize(998, 499) << true;
    // Zooming out keeps 1000 x 500, with the picture inside a border.
    QTest::newRow("zoom out keeps size") << QStringLiteral("image") << 50.0 << full << true;
}

void TestGlobe::loadTextures()
{
    QFETCH(QString, backKind);
    QFETCH(double, zoom);
    QFETCH(QSize, expectedSize);
    QFETCH(bool, expectBack);

    QTemporaryDir dir;
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    const QString front = writeImage(dir.path(), QStringLiteral("front.png"), picture);
    QString back;
    if (backKind == QLatin1String("folder"))
        back = dir.path();
    else if (backKind == QLatin1String("text"))
        back = writeText(dir.path(), QStringLiteral("back.png"));
    else if (backKind == QLatin1String("missing"))
        back = dir.filePath(QStringLiteral("nothing.png"));
    else if (backKind == QLatin1String("image"))
        back = writeImage(dir.path(), QStringLiteral("back.png"), picture);

    Globe::Textures textures;
    QString err;
    // A back that cannot be loaded is no error: loading succeeds, err stays empty and the back is
    // null.
    QVERIFY(Globe::loadTextures(front, back, zoom, Qt::black, &textures, &err));
    QCOMPARE(err, QString());
    // The front is converted to ARGB32 even though it was saved from RGB32.
    QCOMPARE(textures.front.format(), QImage::Format_ARGB32);
    QCOMPARE(textures.front.size(), expectedSize);
    QCOMPARE(!textures.back.isNull(), expectBack);
    if (expectBack) {
        QCOMPARE(textures.back.format(), QImage::Format_ARGB32);
        QCOMPARE(textures.back.size(), expectedSize);
    }
    // Zooming out puts the picture inside a border of the background colour.
    const QRgb corner = zoom < 100 ? qRgb(0, 0, 0) : qRgb(10, 200, 30);
    // Qt::black is the background colour passed above, so the border's corner is black.
    QCOMPARE(hex(textures.front.pixel(0, 0)), hex(corner));
}

void TestGlobe::generatorChecks_data()
{
    QTest::addColumn<QString>("frontKind");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("haveMagick");
    QTest::addColumn<QString>("message");

    // Each row also breaks every later check, so only the order decides the message.
    const QString noFront = QStringLiteral("No front image path provided.");
    const QString missing = QStringLiteral("Front image does not exist.");
    const QString timing = QStringLiteral("FPS and duration must be > 0.");
    const QString noMagick = QStringLiteral("ImageMagick not found (install imagemagick).");
    const QString noLoad = QStringLiteral("Failed to load front texture image.");
    // Rows run in the order of the checks: path given, file exists, timing, ImageMagick found,
    // texture loads.
    QTest::newRow("empty front path") << QString() << 0 << 0 << false << noFront;
    QTest::newRow("front missing") << QStringLiteral("missing") << 0 << 0 << false << missing;
    QTest::newRow("fps zero") << QStringLiteral("text") << 0 << 2 << false << timing;
    QTest::newRow("duration negative") << QStringLiteral("text") << 12 << -1 << false << timing;
    QTest::newRow("no ImageMagick") << QStringLiteral("text") << 12 << 2 << false << noMagick;
    QTest::newRow("front no image") << QStringLiteral("text") << 12 << 2 << true << noLoad;
    QTest::newRow("front is a folder") << QStringLiteral("folder") << 12 << 2 << true << noLoad;
}

void TestGlobe::generatorChecks()
{
    QFETCH(QString, frontKind);
    QFETCH(int, fps);
    QFETCH(int, seconds);
    QFETCH(bool, haveMagick);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QString front;
    if (frontKind == QLatin1String("missing"))
        front = dir.filePath(QStringLiteral("nothing.png"));
    else if (frontKind == QLatin1String("text"))
        front = writeText(dir.path(), QStringLiteral("front.png"));
    else if (frontKind == QLatin1String("folder"))
        front = dir.path();
    // An empty folder alone on PATH stands for no ImageMagick.
    const QString emptyBin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(emptyBin);
    const TestSupport::ScopedPath path(haveMagick ? fakeMagickDir() : emptyBin);

    const QString output = dir.filePath(QStringLiteral("out.gif"));
    // "stale" must be replaced by the message of the check that failed.
    QString err = QStringLiteral("stale");
    QVERIFY(!Globe::generateGif(front, QString(), output, fps, seconds, 64, 1, 100,
                                GlobeAxisHorizontal, Qt::transparent, &err));
    QCOMPARE(err, message);
    // The same failure is reported without a place for the message.
    QVERIFY(!Globe::generateGif(front, QString(), output, fps, seconds, 64, 1, 100,
                                GlobeAxisHorizontal, Qt::transparent, nullptr));
    // No failed check may leave an output file.
    QVERIFY(!QFile::exists(output));
}

void TestGlobe::generatorFrameSize_data()
{
    QTest::addColumn<int>("sizePx");
    QTest::addColumn<int>("edge");

    // Sizes below 64 fall back to 512.
    QTest::newRow("63 means default") << 63 << 512;
    QTest::newRow("64 kept") << 64 << 64;
}

void TestGlobe::generatorFrameSize()
{
    QFETCH(int, sizePx);
    QFETCH(int, edge);

    const QString bin = realMagickDir();
    if (bin.isEmpty())
        QSKIP("Debian's ImageMagick is not installed");
    const TestSupport::ScopedPath path(bin);
    const QString output = m_dir.filePath(QStringLiteral("size.gif"));
    QString err;
    // 1 fps for 1 s gives a single frame.
    QVERIFY2(Globe::generateGif(m_textureFile, QString(), output, 1, 1, sizePx, 1, 100,
                                GlobeAxisHorizontal, Qt::transparent, &err),
             qPrintable(err));
    // The frame's edge is read back from the GIF written by the real ImageMagick.
    const TestSupport::GifInfo gif = TestSupport::readGif(output);
    QVERIFY(gif.readable);
    QCOMPARE(gif.frameCount, 1);
    QCOMPARE(gif.frames.first().size(), QSize(edge, edge));
}

void TestGlobe::generatorTurnsFrameByFrame()
{
    const QString bin = realMagickDir();
    if (bin.isEmpty())
        QSKIP("Debian's ImageMagick is not installed");
    const TestSupport::ScopedPath path(bin);

    // 4 fps for 2 s and 2 turns: 8 frames a quarter turn apart, the back on the far side.
    const QImage front
        = quadrantTexture(qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0));
    const QImage back = quadrantTexture(qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255),
                                        qRgb(128, 128, 128));
    const QString frontFile = writeImage(m_dir.path(), QStringLiteral("quadrants.png"), front);
    const QString backFile = writeImage(m_dir.path(), QStringLiteral("back.png"), back);
    const QString output = m_dir.filePath(QStringLiteral("turns.gif"));
    QString err;
    // The Qt::black passed here appears as the empty colour in the expected renders below, which
    // use a transparent fill.
    QVERIFY2(Globe::generateGif(frontFile, backFile, output, 4, 2, 64, 2, 100, GlobeAxisVertical,
                                Qt::black, &err),
             qPrintable(err));
    const TestSupport::GifInfo gif = TestSupport::readGif(output);
    QCOMPARE(gif.frameCount, 8);
    for (int i = 0; i < gif.frameCount; ++i) {
        // Frame i is turned i quarter turns about the vertical axis.
        const QImage expected = Globe::renderFrame(front, back, i * 90.0, 64, Qt::transparent,
                                                   Qt::black, GlobeAxisVertical);
        const double difference = meanDifference(gif.frames.at(i), expected);
        // The mean keeps dithered single pixels from failing a frame that is close overall.
        QVERIFY2(difference < kGifMeanTolerance,
                 qPrintable(QStringLiteral("frame %1 off by %2").arg(i).arg(difference)));
    }
    // No run folder is left behind in the working directory.
    QCOMPARE(QDir().entryList({ QStringLiteral("gif_globe_*") }, QDir::Dirs), QStringList());
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGlobe)
#include "tst_globe.moc"
