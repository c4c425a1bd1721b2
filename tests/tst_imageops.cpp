// Qt
#include <QPainter>
#include <QTest>

// std
#include <vector>

// Local
#include "engine/imageops.h"
#include "testsupport.h"

namespace {

// Every pixel gets the same colour. Qt::transparent therefore gives a canvas that boundsOfNot and
// the crop tests treat as empty.
QImage solidImage(const QSize &size, const QColor &color,
                  QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// Opaque, and every pixel different, so a cut from the wrong place shows.
QImage coordinateImage(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    // The blue channel carries the x / 256 and y / 256 parts, so each pixel stays distinct for
    // sides up to 4096.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256)));
    }
    return image;
}

// The smallest rectangle holding every pixel that is not exactly `fill`.
QRect boundsOfNot(const QImage &image, QRgb fill)
{
    // After converting to premultiplied form, each fully transparent pixel is the word 0, whatever
    // its colour, so a `fill` of 0 matches all of them.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null QRect united with a one-pixel rect gives that pixel. If no pixel differs, the result
    // stays QRect(), which the "null" canvas row expects.
    QRect bounds;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (argb.pixel(x, y) != fill)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QImage transparentWithBlock(const QRect &block)
{
    QImage image = solidImage(QSize(100, 100), Qt::transparent);
    // The temporary QPainter ends when the statement ends, so the block is finished before the
    // image is returned.
    QPainter(&image).fillRect(block, Qt::red);
    return image;
}

} // namespace

class TestImageOps : public QObject
{
    Q_OBJECT

private slots:
    void canvasGeometry_data();
    void canvasGeometry();
    void canvasFillAndBlend_data();
    void canvasFillAndBlend();

    void crop_data();
    void crop();
    void cropReadsPaddedRows();

    void zoom_data();
    void zoom();
};

void TestImageOps::canvasGeometry_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QRect>("drawn");
    // The scale is 256 / 300, so the height is 170 (rounded down). The top offset is (256 - 170) /
    // 2 = 43, centring the picture on the blue fill.
    QTest::newRow("wide, shrunk") << QSize(300, 200) << 256 << QRect(0, 43, 256, 170);
    QTest::newRow("wide, enlarged") << QSize(64, 32) << 256 << QRect(0, 64, 256, 128);
    // One column is left over, and the picture still starts at x = 0. The odd spare pixel
    // therefore goes to the right, not the left.
    QTest::newRow("tall, odd spare column") << QSize(255, 256) << 256 << QRect(0, 0, 255, 256);
    // The scale is 64 / 400, so the width is 16 and the left offset is (64 - 16) / 2 = 24.
    QTest::newRow("tall, shrunk") << QSize(100, 400) << 64 << QRect(24, 0, 16, 64);
    QTest::newRow("square") << QSize(10, 10) << 32 << QRect(0, 0, 32, 32);
    QTest::newRow("one pixel") << QSize(1, 1) << 33 << QRect(0, 0, 33, 33);
    // A null source still gives an edge-by-edge canvas, all fill and with no drawn area.
    QTest::newRow("null") << QSize() << 40 << QRect();
}

void TestImageOps::canvasGeometry()
{
    QFETCH(QSize, source);
    QFETCH(int, edge);
    QFETCH(QRect, drawn);
    // An invalid size stands for a null input image, so makeSquareCanvas is also tested on null.
    const QImage image = source.isValid() ? solidImage(source, Qt::red) : QImage();
    const QImage canvas = ImageOps::makeSquareCanvas(image, edge, Qt::blue);
    QCOMPARE(canvas.size(), QSize(edge, edge));
    QCOMPARE(canvas.format(), QImage::Format_ARGB32_Premultiplied);
    // The fill is opaque blue, so everything outside the scaled red picture must match it exactly.
    QCOMPARE(boundsOfNot(canvas, qRgb(0, 0, 255)), drawn);
    if (!drawn.isEmpty()) {
        QCOMPARE(canvas.pixel(drawn.topLeft()), qRgb(255, 0, 0));
        QCOMPARE(canvas.pixel(drawn.bottomRight()), qRgb(255, 0, 0));
    }
}

void TestImageOps::canvasFillAndBlend_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QRgb>("margin");
    QTest::addColumn<QRgb>("blended");
    // The image is red at half alpha; it blends over the fill (premultiplied values).
    QTest::newRow("transparent") << QColor(Qt::transparent) << QRgb(0) << qRgba(128, 0, 0, 128);
    QTest::newRow("black") << QColor(Qt::black) << qRgb(0, 0, 0) << qRgb(128, 0, 0);
    // Premultiplied red is 128 at alpha 128. Over white, the channels are 128 + 255 * (1 - 128 /
    // 255) = 255 for red and 127 for green and blue, so the check allows an error of 1.
    QTest::newRow("white") << QColor(Qt::white) << qRgb(255, 255, 255) << qRgb(255, 127, 127);
}

void TestImageOps::canvasFillAndBlend()
{
    QFETCH(QColor, fill);
    QFETCH(QRgb, margin);
    QFETCH(QRgb, blended);
    // The 60x40 image fills the width of a 60-edge canvas. The rows at y = 0 and y = 59 are
    // therefore margin, and (30, 30) is inside the picture.
    const QImage image = solidImage(QSize(60, 40), QColor(255, 0, 0, 128));
    const QImage canvas = ImageOps::makeSquareCanvas(image, 60, fill);
    // Raw premultiplied words: a transparent margin must be all four bytes 0.
    const auto pixelAt = [&canvas](int x, int y) {
        return reinterpret_cast<const QRgb *>(canvas.constScanLine(y))[x];
    };
    QCOMPARE(pixelAt(0, 0), margin);
    QCOMPARE(pixelAt(59, 59), margin);
    const QRgb middle = pixelAt(30, 30);
    QVERIFY2(qAbs(qAlpha(middle) - qAlpha(blended)) <= 1 && qAbs(qRed(middle) - qRed(blended)) <= 1
                 && qAbs(qGreen(middle) - qGreen(blended)) <= 1
                 && qAbs(qBlue(middle) - qBlue(blended)) <= 1,
             qPrintable(QString::number(middle, 16)));
}

void TestImageOps::crop_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("kept");

    const QRect block(30, 40, 10, 20);
    QTest::newRow("block") << transparentWithBlock(block) << block;

    QImage faint8 = transparentWithBlock(block);
    faint8.setPixelColor(5, 90, QColor(0, 0, 0, 8));
    // A pixel with alpha 8 counts as empty, so the crop keeps only the red block.
    QTest::newRow("alpha 8 is empty") << faint8 << block;

    QImage faint9 = transparentWithBlock(block);
    faint9.setPixelColor(5, 90, QColor(0, 0, 0, 9));
    // A pixel with alpha 9 is content. The kept rect grows from the block (30..39, 40..59) to
    // include (5, 90).
    QTest::newRow("alpha 9 is content") << faint9 << QRect(QPoint(5, 40), QPoint(39, 90));

    QTest::newRow("premultiplied input")
        << faint9.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        << QRect(QPoint(5, 40), QPoint(39, 90));
    QTest::newRow("content in corners") << [] {
        QImage image = solidImage(QSize(7, 5), Qt::transparent);
        image.setPixelColor(0, 4, Qt::red);
        image.setPixelColor(6, 0, Qt::red);
        return image;
    }() << QRect(0, 0, 7, 5);
    // With no content at all, the crop keeps the whole image instead of returning an empty one.
    QTest::newRow("fully transparent")
        << solidImage(QSize(20, 10), Qt::transparent) << QRect(0, 0, 20, 10);
    QTest::newRow("every alpha 8 or less")
        << solidImage(QSize(20, 10), QColor(255, 255, 255, 8)) << QRect(0, 0, 20, 10);
    // An indexed image has no alpha, so every pixel is content. The result must still come back as
    // ARGB32.
    QTest::newRow("opaque, indexed")
        << solidImage(QSize(20, 10), Qt::red).convertToFormat(QImage::Format_Indexed8)
        << QRect(0, 0, 20, 10);
    QTest::newRow("null") << QImage() << QRect();
}

void TestImageOps::crop()
{
    QFETCH(QImage, image);
    QFETCH(QRect, kept);
    const QImage cropped = ImageOps::cropToContentSmart(image);
    // A null image gives a null result, so the format check below is skipped for it.
    if (image.isNull()) {
        QVERIFY(cropped.isNull());
        return;
    }
    QCOMPARE(cropped.format(), QImage::Format_ARGB32);
    const QString difference = TestSupport::imageDifference(
        cropped, image.convertToFormat(QImage::Format_ARGB32).copy(kept));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestImageOps::cropReadsPaddedRows()
{
    // Rows longer than width * 4 bytes: a scan that assumes packed rows finds the wrong place.
    const int width = 10;
    const int height = 8;
    const int bytesPerLine = width * 4 + 24;
    // The vector is declared first, so it outlives `padded`, which uses this buffer without owning
    // it.
    std::vector<uchar> buffer(size_t(bytesPerLine * height), 0);
    QImage padded(buffer.data(), width, height, bytesPerLine, QImage::Format_ARGB32);
    padded.setPixel(7, 5, qRgba(0, 255, 0, 255));
    padded.setPixel(2, 3, qRgba(0, 0, 255, 200));
    const QImage cropped = ImageOps::cropToContentSmart(padded);
    // Content spans x 2..7 and y 3..5, which gives 6 by 3. The opaque green pixel (7, 5) lands at
    // (5, 2).
    QCOMPARE(cropped.size(), QSize(6, 3));
    QCOMPARE(cropped.pixel(5, 2), qRgba(0, 255, 0, 255));
    QCOMPARE(cropped.pixel(0, 0), qRgba(0, 0, 255, 200));
}

void TestImageOps::zoom_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("rect"); // the cut for "crop", the shrunk picture for "shrink"

    const QSize wide(1000, 500);
    // Zooms above 100 percent cut the centre. At 200, the cut is 1000 / 2 by 500 / 2, offset by
    // (1000 - 500) / 2 = 250 and (500 - 250) / 2 = 125.
    QTest::newRow("double") << wide << 200.0 << "crop" << QRect(250, 125, 500, 250);
    // 1000 / 1.002 gives 998 wide, offset 1. 500 / 1.002 gives 499 high, and the spare half pixel
    // rounds the offset down to 0.
    QTest::newRow("just above the band") << wide << 100.2 << "crop" << QRect(1, 0, 998, 499);
    QTest::newRow("three by three") << QSize(3, 3) << 150.0 << "crop" << QRect(0, 0, 2, 2);
    // Even a zoom that would cut 0 pixels keeps 1 by 1, at (999 / 2, 499 / 2) rounded down.
    QTest::newRow("huge zoom keeps a pixel") << wide << 1e9 << "crop" << QRect(499, 249, 1, 1);
    QTest::newRow("half") << wide << 50.0 << "shrink" << QRect(250, 125, 500, 250);
    QTest::newRow("just below the band") << wide << 99.8 << "shrink" << QRect(1, 0, 998, 499);
    // Zero and negative zoom both give 10 by 5 centred at (495, 247), the same picture a 1 percent
    // zoom would give.
    QTest::newRow("zero") << wide << 0.0 << "shrink" << QRect(495, 247, 10, 5);
    QTest::newRow("negative") << wide << -30.0 << "shrink" << QRect(495, 247, 10, 5);
    // 1 percent of the 20-pixel height is below 1, yet one row is kept. It sits at offset (20 - 1)
    // / 2 = 9.
    QTest::newRow("zero, thin image") << QSize(300, 20) << 0.0 << "shrink" << QRect(148, 9, 3, 1);
    QTest::newRow("hundred") << wide << 100.0 << "same" << QRect();
    QTest::newRow("hundred point zero five") << wide << 100.05 << "same" << QRect();
    QTest::newRow("ninety nine point nine five") << wide << 99.95 << "same" << QRect();
    QTest::newRow("hundred point one") << wide << 100.1 << "same" << QRect();
    // The band from 99.9 to 100.1, both ends included, returns the input untouched.
    QTest::newRow("ninety nine point nine") << wide << 99.9 << "same" << QRect();
    QTest::newRow("null") << QSize() << 200.0 << "same" << QRect();
}

void TestImageOps::zoom()
{
    QFETCH(QSize, source);
    QFETCH(double, percent);
    QFETCH(QString, kind);
    QFETCH(QRect, rect);
    const QImage image
        = source.isValid() ? coordinateImage(source, QImage::Format_RGB32) : QImage();
    const QImage zoomed = ImageOps::zoomImage(image, percent, Qt::transparent);

    if (kind == QLatin1String("same")) {
        QCOMPARE(zoomed.isNull(), image.isNull());
        // Equal cache keys mean the same image data came back, not a copy or a conversion.
        QCOMPARE(zoomed.cacheKey(), image.cacheKey());
    } else if (kind == QLatin1String("crop")) {
        QCOMPARE(zoomed.format(), image.format());
        QCOMPARE(zoomed, image.copy(rect));
    } else {
        QCOMPARE(zoomed.format(), QImage::Format_ARGB32);
        QCOMPARE(zoomed.size(), image.size());
        // The shrunk picture sits on a transparent canvas of the original size. Its margin is
        // premultiplied 0, and its inside stays opaque, like the RGB32 source.
        QCOMPARE(boundsOfNot(zoomed, 0), rect);
        QCOMPARE(qAlpha(zoomed.pixel(rect.center())), 255);
    }
}

QTEST_GUILESS_MAIN(TestImageOps)
#include "tst_imageops.moc"
