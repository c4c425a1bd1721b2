#include "gifassembly.h"

// Qt
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// std
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// POSIX
#include <sys/stat.h>

// Local
#include "engine.h"

namespace GifAssembly {

using Engine::setError;

namespace {

// How long ImageMagick may take to start before the run is given up.
constexpr int StartTimeoutMs = 15000;

// The delay used when no usable frame rate is given (12.5 frames per second).
constexpr int FallbackDelay = 8;

// Lowers `value` to `candidate` when that is smaller; safe against concurrent callers.
void atomicMin(std::atomic<int> &value, int candidate)
{
    int current = value.load();
    while (candidate < current && !value.compare_exchange_weak(current, candidate)) { }
}

// Shared by the workers of one writeFrames call. Indices are handed out in increasing order;
// once a frame has failed no index above it is handed out, and every index below it is
// still finished, so the failure reported is the lowest one, as a sequential loop would find.
class FrameQueue
{
public:
    explicit FrameQueue(int frameCount)
        : m_next(0)
        , m_firstFailure(frameCount)
    { }

    // The next index to render, or -1 when there is nothing more to do.
    int take()
    {
        const int index = m_next.fetch_add(1);
        return index < m_firstFailure.load() ? index : -1;
    }

    void fail(int index) { atomicMin(m_firstFailure, index); }
    int firstFailure() const { return m_firstFailure.load(); }

private:
    std::atomic<int> m_next;
    std::atomic<int> m_firstFailure;
};

// What stands at a path (through links, as a writer follows them), precise enough to tell
// whether a child process wrote there since.
struct FileStamp
{
    explicit FileStamp(const QString &path)
    {
        struct stat status = {};
        exists = ::stat(QFile::encodeName(path).constData(), &status) == 0;
        if (!exists)
            return;
        regularFile = S_ISREG(status.st_mode);
        device = status.st_dev;
        inode = status.st_ino;
        size = status.st_size;
        modified = status.st_mtim;
        changed = status.st_ctim;
    }

    bool operator==(const FileStamp &other) const
    {
        const auto sameTime = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return exists == other.exists && device == other.device && inode == other.inode
            && size == other.size && sameTime(modified, other.modified)
            && sameTime(changed, other.changed);
    }

    bool exists = false;
    bool regularFile = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
};

// ImageMagick exits 0 after writing something other than a GIF, or writing elsewhere: an
// output name without a GIF suffix, a "%d" in it or a format prefix all do so quietly.
bool wroteGif(const QString &outputPath, const FileStamp &before)
{
    const FileStamp after(outputPath);
    if (!after.regularFile || after == before)
        return false;
    QFile output(outputPath);
    if (!output.open(QIODevice::ReadOnly))
        return false;
    const QByteArray signature = output.read(6);
    return signature == "GIF87a" || signature == "GIF89a";
}

void writeQueuedFrames(FrameQueue &queue, const FrameRenderer &renderFrame,
                       const QString &framesDir)
{
    for (int index = queue.take(); index >= 0; index = queue.take()) {
        // The frame is dropped right after saving, so memory holds about one frame per worker.
        const QImage frame = renderFrame(index);
        if (!frame.save(frameFilePath(framesDir, index), "PNG"))
            queue.fail(index);
    }
}

} // namespace

QString findImageMagick()
{
    for (const QString &name : { QStringLiteral("magick"), QStringLiteral("convert") }) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

int frameDelay(int fps)
{
    if (fps <= 0)
        return FallbackDelay;
    return std::max(1, 100 / fps);
}

QString frameFilePath(const QString &framesDir, int index)
{
    // One multi-argument arg() so that a '%' in the folder name is never taken as a marker.
    return QStringLiteral("%1/frame_%2.png")
        .arg(framesDir, QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0')));
}

QStringList imageMagickArguments(const QString &framesDir, int fps, const QString &outputPath)
{
    // ImageMagick expands the wildcard itself; no shell is involved.
    return { QStringLiteral("-delay"),
             QString::number(frameDelay(fps)),
             QStringLiteral("-dispose"),
             QStringLiteral("Background"),
             QStringLiteral("-layers"),
             QStringLiteral("Optimize"),
             framesDir + QStringLiteral("/frame_*.png"),
             QStringLiteral("-loop"),
             QStringLiteral("0"),
             outputPath };
}

bool writeFrames(int frameCount, const FrameRenderer &renderFrame, const QString &framesDir,
                 QString *err)
{
    // A folder that could not be made shows up as a failure to save the first frame.
    QDir().mkpath(framesDir);
    if (frameCount <= 0)
        return true;

    FrameQueue queue(frameCount);
    const int workerCount = std::clamp(QThread::idealThreadCount(), 1, frameCount);
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(workerCount - 1));
    for (int i = 1; i < workerCount; ++i) {
        try {
            helpers.emplace_back(writeQueuedFrames, std::ref(queue), std::cref(renderFrame),
                                 std::cref(framesDir));
        } catch (const std::system_error &) {
            // Under a process limit the system may refuse a thread; the workers already
            // running, this thread among them, still take every frame.
            break;
        }
    }
    // The calling thread works too and the call returns only when every worker is done.
    writeQueuedFrames(queue, renderFrame, framesDir);
    for (std::thread &helper : helpers)
        helper.join();

    if (queue.firstFailure() < frameCount) {
        setError(
            err,
            QStringLiteral("Failed saving %1").arg(frameFilePath(framesDir, queue.firstFailure())));
        return false;
    }
    return true;
}

bool assembleGif(const QString &magickPath, const QString &framesDir, int fps,
                 const QString &outputPath, QString *err)
{
    const FileStamp outputBefore(outputPath);
    QProcess process;
    process.start(magickPath, imageMagickArguments(framesDir, fps, outputPath),
                  QIODevice::ReadWrite);
    if (!process.waitForStarted(StartTimeoutMs)) {
        setError(err, QStringLiteral("Failed to start ImageMagick."));
        return false;
    }
    // Nothing is ever written to its input; closing it keeps a child that reads from being stuck.
    process.closeWriteChannel();
    process.waitForFinished(-1);

    // A crash counts as a failure even in the unlikely case that it leaves exit code 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        setError(err,
                 QStringLiteral("ImageMagick failed (exit %1): %2")
                     .arg(QString::number(process.exitCode()),
                          QString::fromUtf8(process.readAllStandardError())));
        return false;
    }
    if (!wroteGif(outputPath, outputBefore)) {
        setError(err, QStringLiteral("ImageMagick did not write a GIF to: %1").arg(outputPath));
        return false;
    }
    return true;
}

bool saveFramesAsGif(int frameCount, const FrameRenderer &renderFrame,
                     const QString &folderTemplate, const QString &magickPath, int fps,
                     const QString &outputPath, QString *err)
{
    // Relative templates put the folder in the working directory; it removes itself on return.
    QTemporaryDir tempDir(folderTemplate);
    if (!tempDir.isValid()) {
        setError(err, QStringLiteral("Could not create temp directory."));
        return false;
    }
    const QString framesDir = tempDir.filePath(QStringLiteral("frames"));
    if (!writeFrames(frameCount, renderFrame, framesDir, err))
        return false;
    return assembleGif(magickPath, framesDir, fps, outputPath, err);
}

} // namespace GifAssembly
