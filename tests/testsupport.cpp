/*
 * Test helpers that redirect process-wide state for one scope and put it back after: the settings
 * path and TMPDIR, PATH, and the working directory. The rest write and read files, make shell
 * scripts that stand in for external programs, compare images per channel, decode a GIF's frames
 * and delays, and answer modal widgets from a polling timer so a test that opens a dialog keeps
 * running.
 */
#include "testsupport.h"

// Qt
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

namespace TestSupport {

// qgetenv gives a null array when TMPDIR is unset, which the destructor tells apart from a value
// that is set but empty.
IsolatedUserData::IsolatedUserData()
    : m_oldTmpDir(qgetenv("TMPDIR"))
{
    QDir(m_root.path()).mkpath(QStringLiteral("config"));
    QDir(m_root.path()).mkpath(QStringLiteral("tmp"));
    // Settings opens its stores with the two-name constructor, which uses the native format at
    // user scope, so this is the path to redirect.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
    // On Unix QDir::tempPath() reads TMPDIR, so temporary files made after this land under
    // tempDir().
    qputenv("TMPDIR", tempDir().toLocal8Bit());
}

IsolatedUserData::~IsolatedUserData()
{
    if (m_oldTmpDir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmpDir);
}

QString IsolatedUserData::configDir() const
{
    return m_root.filePath(QStringLiteral("config"));
}

QString IsolatedUserData::tempDir() const
{
    return m_root.filePath(QStringLiteral("tmp"));
}

ScopedPath::ScopedPath(const QString &path)
    : m_oldPath(qgetenv("PATH"))
{
    // The given value replaces PATH whole, so only programs in it are found.
    qputenv("PATH", path.toLocal8Bit());
}

ScopedPath::~ScopedPath()
{
    qputenv("PATH", m_oldPath);
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(contents) == contents.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeFakeProgram(const QString &dir, const QString &name, const QString &scriptBody)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n");
    file.write(scriptBody.toUtf8());
    file.write("\n");
    file.close();
    // Set after closing: the owner may read, write and run it; group and others may read and run
    // it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

// The loop leaves the last positional argument in output; the quoted expansion keeps a path with
// spaces whole.
QString writeGifToLastArgument()
{
    // GIF89a, 1 x 1, a two-colour palette, one black pixel, in octal escapes for printf.
    return QStringLiteral("for output; do :; done\n"
                          "printf 'GIF89a\\001\\000\\001\\000\\200\\000\\000\\000\\000\\000"
                          "\\377\\377\\377,\\000\\000\\000\\000\\001\\000\\001\\000\\000"
                          "\\002\\002D\\001\\000;' > \"$output\"");
}

bool linkRealImageMagick(const QString &dir)
{
    const QString real = QStringLiteral("/usr/bin/convert");
    if (!QFileInfo(real).isExecutable())
        return false;
    const QString link = QDir(dir).filePath(QStringLiteral("convert"));
    // QFile::link fails when the link name already exists, so a link left by an earlier call is
    // removed first.
    QFile::remove(link);
    return QFile::link(real, link);
}

QString imageDifference(const QImage &actual, const QImage &expected, int tolerance)
{
    if (actual.size() != expected.size()) {
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    }
    // Once premultiplied, a fully transparent pixel has every channel zero, so transparent pixels
    // match whatever colour they carried.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowE = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = rowA[x];
            const QRgb pe = rowE[x];
            // Rows are scanned top to bottom, so the topmost, then leftmost difference is
            // reported. With tolerance 2, channels 100 and 103 differ by 3 and are reported.
            if (qAbs(qAlpha(pa) - qAlpha(pe)) > tolerance || qAbs(qRed(pa) - qRed(pe)) > tolerance
                || qAbs(qGreen(pa) - qGreen(pe)) > tolerance
                || qAbs(qBlue(pa) - qBlue(pe)) > tolerance) {
                // Each pixel prints as eight zero-padded hex digits in ARGB order, so opaque black
                // reads #ff000000.
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(pa, 8, 16, QLatin1Char('0'))
                    .arg(pe, 8, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

GifInfo readGif(const QString &path)
{
    GifInfo info;
    QImageReader reader(path, "gif");
    if (!reader.canRead())
        return info;
    info.readable = true;
    info.loopCount = reader.loopCount();
    for (;;) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        // Qt's GIF reader knows a frame's delay only once that frame has been read.
        const int delay = reader.nextImageDelay();
        info.frames.append(frame.convertToFormat(QImage::Format_ARGB32));
        info.delaysMs.append(delay);
    }
    info.frameCount = int(info.frames.size());
    return info;
}

ScopedWorkingDir::ScopedWorkingDir()
    : m_oldDir(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    // The body runs before members are destroyed, so the working directory leaves the folder
    // before QTemporaryDir removes it.
    QDir::setCurrent(m_oldDir);
}

QString ScopedWorkingDir::path() const
{
    return m_dir.path();
}

QStringList ScopedWorkingDir::entries() const
{
    return QDir(m_dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

ModalAnswerer::ModalAnswerer(std::function<void(QWidget *)> answer)
    : m_answer(std::move(answer))
{
    m_timer.setInterval(10);
    // The timer is a member, so the connection ends with the object; it fires from any event loop
    // of this thread, including a dialog's own exec().
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

int ModalAnswerer::answered() const
{
    return m_answered;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // m_busy stops a nested poll when answer runs an event loop of its own, which would otherwise
    // hand the same modal over twice.
    if (m_busy || !modal || !modal->isVisible())
        return;
    m_busy = true;
    ++m_answered;
    m_answer(modal);
    // A QDialog is rejected so its exec() returns; any other modal is closed.
    if (modal->isVisible()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    m_busy = false;
}

} // namespace TestSupport
