#include "backside.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryFile>

// std
#include <cstdio>

// Local
#include "engine.h"

namespace Backside {

using Engine::setError;

namespace {

const QString SimulatedFileName = QStringLiteral("plorvex_back_sim.png");

bool isBlank(const QString &path)
{
    return path.trimmed().isEmpty();
}

// Columns reversed, rows in place.
QImage mirroredLeftRight(const QImage &image)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    return image.flipped(Qt::Horizontal);
#else
    return image.mirrored(true, false);
#endif
}

QImage loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// The colour step on stored premultiplied channels. Every intermediate value is non-negative,
// so each int() truncation rounds down, and no channel can end above the alpha.
int shadeChannel(int channel, int gray)
{
    const int pulled = int((channel - gray) * 0.85 + gray);
    return int(pulled * 0.9);
}

QRgb shadePixel(QRgb pixel)
{
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    const int gray = int(0.299 * r + 0.587 * g + 0.114 * b);
    return qRgba(shadeChannel(r, gray), shadeChannel(g, gray), shadeChannel(b, gray),
                 qAlpha(pixel));
}

} // namespace

QImage makeBacksideFrom(const QImage &front, bool *ok, QString *err)
{
    if (ok)
        *ok = false;
    if (front.isNull()) {
        setError(err, QStringLiteral("Front image is empty."));
        return {};
    }
    QImage back = mirroredLeftRight(front.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    for (int y = 0; y < back.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(back.scanLine(y));
        for (int x = 0; x < back.width(); ++x)
            row[x] = shadePixel(row[x]);
    }
    if (ok)
        *ok = true;
    return back;
}

bool saveReplacing(const QImage &image, const QString &path)
{
    // QSaveFile and QImage::save follow a link at the target and QFile::rename refuses an
    // existing one; a fresh file (O_EXCL) plus rename(2) swaps the directory entry itself.
    const QString folder = QFileInfo(path).absolutePath();
    QTemporaryFile file(
        QDir(folder).filePath(QFileInfo(path).fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return false;
    if (!image.save(&file, "PNG") || !file.flush())
        return false;
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData())
        != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

QString ensureBackImageForRun(const QString &frontPath, const QString &backPath, bool simulate,
                              QString *err)
{
    if (!simulate) {
        if (isBlank(backPath))
            return {};
        if (QFileInfo::exists(backPath))
            return backPath;
        setError(err, QStringLiteral("Back image does not exist: %1").arg(backPath));
        return {};
    }

    if (isBlank(frontPath) || !QFileInfo::exists(frontPath)) {
        setError(err, QStringLiteral("Front image not set or missing; cannot simulate backside."));
        return {};
    }
    bool ok = false;
    QString backsideError;
    const QImage back = makeBacksideFrom(loadImage(frontPath), &ok, &backsideError);
    if (!ok || back.isNull()) {
        setError(err,
                 backsideError.isEmpty() ? QStringLiteral("Failed to generate backside.")
                                         : backsideError);
        return {};
    }

    const QString location = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString target = QDir(location).filePath(SimulatedFileName);
    // Qt answers an empty location when the folder is missing: the file must not land in the
    // working directory then. A folder that cannot be made shows up as a failed save.
    if (location.isEmpty() || !QDir().mkpath(location) || !saveReplacing(back, target)) {
        setError(err, QStringLiteral("Could not save simulated backside to: %1").arg(target));
        return {};
    }
    return target;
}

} // namespace Backside
