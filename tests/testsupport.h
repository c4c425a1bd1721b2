#pragma once

// Qt
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

// std
#include <functional>

// Helpers shared by the tests. Nothing here knows the code under test.
namespace TestSupport {

// Points the settings store (QSettings, user scope) and the temporary location (TMPDIR) of
// this process at fresh folders, so tests never touch the user's own. Call before the first
// QSettings is made, typically in initTestCase(); keep the object alive for the whole test.
class IsolatedUserData
{
public:
    IsolatedUserData();
    ~IsolatedUserData();
    QString configDir() const;
    QString tempDir() const;

private:
    QTemporaryDir m_root;
    QByteArray m_oldTmpDir;
};

// Sets PATH for one scope and restores it after.
class ScopedPath
{
public:
    explicit ScopedPath(const QString &path);
    ~ScopedPath();

private:
    QByteArray m_oldPath;
};

// Writes `contents` to a new file at `path`, replacing what stood there; false on failure.
bool writeFile(const QString &path, const QByteArray &contents);

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Writes an executable /bin/sh script named `name` into `dir`; returns its path.
QString writeFakeProgram(const QString &dir, const QString &name, const QString &scriptBody);

// A shell command that writes a one-pixel GIF at the script's last argument, as ImageMagick
// does on success; a fake ImageMagick that means to succeed ends with it.
QString writeGifToLastArgument();

// Makes `dir` hold a link "convert" to Debian's ImageMagick (/usr/bin/convert) so that a PATH
// of just `dir` finds the real program whatever else stands on the machine's PATH.
// Returns false when Debian's ImageMagick is not installed.
bool linkRealImageMagick(const QString &dir);

// Empty when the images match within `tolerance` per channel (after converting both to
// ARGB32_Premultiplied); otherwise says where the first difference is.
QString imageDifference(const QImage &actual, const QImage &expected, int tolerance = 0);

// What a GIF file holds, as Qt's GIF reader sees it.
struct GifInfo
{
    bool readable = false;
    int frameCount = 0;
    int loopCount = 0; // -1: loops forever
    QList<int> delaysMs; // per frame
    QList<QImage> frames; // decoded, in ARGB32
};
GifInfo readGif(const QString &path);

// Makes a fresh empty folder the working directory for one scope and restores the old one
// after; for code that creates folders relative to the working directory.
class ScopedWorkingDir
{
public:
    ScopedWorkingDir();
    ~ScopedWorkingDir();
    QString path() const;
    // Names of everything in the folder, files and folders, sorted.
    QStringList entries() const;

private:
    QString m_oldDir;
    QTemporaryDir m_dir;
};

// While it lives, hands every modal widget that becomes active (a message box, a file dialog)
// to `answer`, polling every 10 ms from whatever event loop runs. A modal that `answer` leaves
// open is closed right after, so a failed check inside `answer` cannot hang the test.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *modal)> answer);
    int answered() const;

private:
    void poll();

    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    bool m_busy = false;
    int m_answered = 0;
};

} // namespace TestSupport
