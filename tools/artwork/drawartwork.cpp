// Draws the program's two icons into the folder given on the command line.

// Qt
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

constexpr int badgeSize = 256;
constexpr QSize wordmarkSize(164, 43);
// A font Debian installs with its base system, so a redraw gives the same letters.
const QString letterFamily = QStringLiteral("DejaVu Sans");

QImage transparentCanvas(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath letters(const QString &text, int pixelSize)
{
    QFont font(letterFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Black);
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

// Scales `path` to fit `box` with its aspect ratio kept and centres it there.
QPainterPath fitted(const QPainterPath &path, const QRectF &box)
{
    const QRectF bounds = path.boundingRect();
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

// A black disc filling the square, a dashed white ring just inside its rim, "GIF" in the middle.
QImage drawBadge()
{
    QImage image = transparentCanvas(QSize(badgeSize, badgeSize));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(badgeSize / 2.0, badgeSize / 2.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, badgeSize / 2.0 - 1, badgeSize / 2.0 - 1);

    QPen ring(Qt::white, 6, Qt::CustomDashLine, Qt::FlatCap);
    ring.setDashPattern({ 3.0, 2.0 });
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, badgeSize / 2.0 - 16, badgeSize / 2.0 - 16);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(fitted(letters(QStringLiteral("GIF"), 120), QRectF(58, 88, 140, 80)));
    return image;
}

// The product name in blue-to-violet letters with a light outline.
QImage drawWordmark()
{
    QImage image = transparentCanvas(wordmarkSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(wordmarkSize)).adjusted(3, 3, -3, -3);
    const QPainterPath name = fitted(letters(QStringLiteral("Plorvex"), 64), box);

    // Stroke first: the fill then covers the inner half, leaving the outline outside the letters.
    painter.strokePath(
        name, QPen(QColor(0xee, 0xf0, 0xff), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient gradient(box.topLeft(), box.topRight());
    gradient.setColorAt(0.0, QColor(0x2a, 0x82, 0xda));
    gradient.setColorAt(1.0, QColor(0x8a, 0x3c, 0xf0));
    painter.fillPath(name, gradient);
    return image;
}

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    return image.convertToFormat(QImage::Format_ARGB32).save(dir.filePath(name), "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: plorvex_artwork <icons folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!save(drawBadge(), dir, QStringLiteral("appicon.png"))
        || !save(drawWordmark(), dir, QStringLiteral("plorvex.png"))) {
        err << "could not write the icons into " << dir.absolutePath() << "\n";
        return 1;
    }
    return 0;
}
