// Qt
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// std
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// POSIX
#include <dlfcn.h>
#include <pthread.h>

// Local
#include "engine/gifassembly.h"
#include "testsupport.h"

using namespace TestSupport;

namespace {

// Placed in every error string before a call. A test that expects success compares against it
// afterwards to show that the call left the string alone.
const QString Untouched = QStringLiteral("untouched");

// How many more threads pthread_create below lets start; -1: no limit.
std::atomic<int> threadStartsLeft { -1 };

// While it lives the system refuses new threads after `allowed` more, as it does under a
// per-user process limit.
class ThreadLimit
{
public:
    // Sets the shared counter that pthread_create below uses up. The destructor sets it back to
    // -1, so threads are unlimited again when the scope ends, and also when a failed QVERIFY
    // returns early.
    explicit ThreadLimit(int allowed) { threadStartsLeft = allowed; }
    ~ThreadLimit() { threadStartsLeft = -1; }
};

} // namespace

// Takes the C library's place for this test program, so that a test can make starting a
// thread fail the way a process limit does, with EAGAIN.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*start)(void *), void *argument) noexcept
{
    // A negative count means no limit, so the loop is skipped and the real function is called at
    // once. Otherwise the loop retries until it either finds the count at zero or lowers it by one
    // atomically.
    for (int left = threadStartsLeft.load(); left >= 0;) {
        // The budget is used up, so the call reports the same error code the system gives at its
        // thread limit and starts nothing.
        if (left == 0)
            return EAGAIN;
        // When it fails, compare_exchange_weak reloads `left` with the current count, so the next
        // pass tests that newer value. It may also fail spuriously, which only costs one more
        // pass.
        if (threadStartsLeft.compare_exchange_weak(left, left - 1))
            break;
    }
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    // RTLD_NEXT finds the next definition after this program's own, which is the C library's. The
    // function-local static resolves it once, on the first call, and its initialisation is
    // thread-safe.
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return create(thread, attributes, start, argument);
}

namespace {

// A frame whose every pixel depends on its index, with some transparency, so that a frame
// written under the wrong name or mixed up with another shows in the bytes.
QImage patternFrame(int index, int edge = 48)
{
    // The pixels are written straight into the scan line of a premultiplied image, so each one is
    // premultiplied first.
    QImage frame(edge, edge, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < edge; ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < edge; ++x) {
            // Every channel is taken modulo 256 to stay in range. Alpha varies along x and with
            // the index: at x 0, frame 0 has alpha 0 and frame 1 has alpha 3, so neighbouring
            // frames differ even where they are clearest.
            const int alpha = (x * 5 + index * 3) % 256;
            row[x] = qPremultiply(qRgba((x * 7 + index * 11) % 256, (y * 13 + index) % 256,
                                        (x * y + index * 29) % 256, alpha));
        }
    }
    return frame;
}

QImage solidFrame(const QColor &color, int edge = 32)
{
    QImage frame(edge, edge, QImage::Format_ARGB32_Premultiplied);
    frame.fill(color);
    return frame;
}

// Empty when `dir` holds exactly the files patternFrame(0..frameCount-1) saved one by one
// would give, byte for byte; otherwise names the first file that differs.
QString differenceFromSequentialSave(const QString &dir, int frameCount)
{
    // A fresh folder for the reference files, removed when the function returns.
    QTemporaryDir sequential;
    for (int i = 0; i < frameCount; ++i) {
        const QString name = QStringLiteral("frame_%1.png").arg(i, 4, 10, QLatin1Char('0'));
        if (!patternFrame(i).save(sequential.filePath(name), "PNG"))
            return QStringLiteral("cannot save ") + name;
        // An empty read counts as a difference, so a frame file that is missing or empty is
        // reported by name.
        const QByteArray written = readFile(QDir(dir).filePath(name));
        if (written.isEmpty() || written != readFile(sequential.filePath(name)))
            return name;
    }
    // After every expected file has matched, extra files would still break the equality. So the
    // total is checked too, and a mismatch is reported as a count such as "42 files".
    const auto count = QDir(dir).entryList(QDir::Files).size();
    return count == frameCount ? QString() : QStringLiteral("%1 files").arg(count);
}

QStringList fileLines(const QString &path)
{
    // A trailing newline leaves an empty last element after the split. It is dropped so the list
    // holds only the recorded lines.
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A fake ImageMagick that records its arguments, one per line, and the frame files it saw;
// it writes a GIF when it succeeds.
QString writeRecordingFake(const QString &dir, const QString &name, int exitCode = 0)
{
    // $7 is the seventh argument, which is the frame pattern in the order
    // assembleGifPassesTenArguments expects. So seen.txt lists the frames folder as it was while
    // the fake ran. A nonzero exit code replaces the GIF writing with that exit, after the
    // arguments are recorded.
    const QString body
        = QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1/args.txt'; done\n"
                         "ls \"$(dirname \"$7\")\" > '%1/seen.txt'\n")
              .arg(dir)
        + (exitCode == 0 ? writeGifToLastArgument() : QStringLiteral("exit %1").arg(exitCode));
    return writeFakeProgram(dir, name, body);
}

} // namespace

// Exercises GifAssembly. Shell scripts written into temporary folders play ImageMagick, and only
// saveFramesWithRealImageMagick runs an installed ImageMagick.
class TestGifAssembly : public QObject
{
    Q_OBJECT

private slots:
    void frameDelay_data();
    void frameDelay();
    void frameFilePath_data();
    void frameFilePath();
    void findImageMagick_data();
    void findImageMagick();

    void assembleGifPassesTenArguments();
    void assembleGifFailures_data();
    void assembleGifFailures();

    void writeFramesMatchesSequentialSave();
    void writeFramesWhenThreadsAreRefused_data();
    void writeFramesWhenThreadsAreRefused();
    void writeFramesEmpty();
    void writeFramesReportsLowestFailure();
    void writeFramesFolderNotMade();

    void saveFramesRemovesFolderAfterSuccess();
    void saveFramesRemovesFolderAfterFailure_data();
    void saveFramesRemovesFolderAfterFailure();
    void saveFramesTempFolderNotCreated();
    void saveFramesWithRealImageMagick();
};

void TestGifAssembly::frameDelay_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("delay");
    // The rows set the delay, in hundredths of a second, to 100 divided by fps and rounded down:
    // 15 fps gives 6, not 7, and 51 gives 1. Results below 1 are raised to 1, as at 150 fps. Zero
    // or negative fps give 8, the delay of 12 fps.
    QTest::newRow("one") << 1 << 100;
    QTest::newRow("seven") << 7 << 14;
    QTest::newRow("twelve") << 12 << 8;
    QTest::newRow("fifteen") << 15 << 6;
    QTest::newRow("eighteen") << 18 << 5;
    QTest::newRow("twenty four") << 24 << 4;
    QTest::newRow("thirty") << 30 << 3;
    QTest::newRow("thirty four") << 34 << 2;
    QTest::newRow("fifty") << 50 << 2;
    QTest::newRow("fifty one") << 51 << 1;
    QTest::newRow("sixty") << 60 << 1;
    QTest::newRow("above hundred") << 150 << 1;
    QTest::newRow("zero") << 0 << 8;
    QTest::newRow("negative") << -5 << 8;
}

void TestGifAssembly::frameDelay()
{
    QFETCH(int, fps);
    QFETCH(int, delay);
    // The function is pure, so each row compares one call against its expected value.
    QCOMPARE(GifAssembly::frameDelay(fps), delay);
}

void TestGifAssembly::frameFilePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("path");
    // Indices are padded to four digits, and longer ones keep all their digits.
    QTest::newRow("first") << "/t/frames" << 0 << "/t/frames/frame_0000.png";
    QTest::newRow("two digits") << "/t/frames" << 12 << "/t/frames/frame_0012.png";
    QTest::newRow("four digits") << "/t/frames" << 9999 << "/t/frames/frame_9999.png";
    QTest::newRow("five digits") << "/t/frames" << 12345 << "/t/frames/frame_12345.png";
    // The folder holds %1 and %2, which must come out literally rather than be filled in as
    // QString::arg placeholders.
    QTest::newRow("percent in folder") << "/t/a%2b%1" << 3 << "/t/a%2b%1/frame_0003.png";
}

void TestGifAssembly::frameFilePath()
{
    QFETCH(QString, dir);
    QFETCH(int, index);
    QFETCH(QString, path);
    QCOMPARE(GifAssembly::frameFilePath(dir, index), path);
}

void TestGifAssembly::findImageMagick_data()
{
    QTest::addColumn<bool>("withMagick");
    QTest::addColumn<bool>("withConvert");
    QTest::addColumn<QString>("found");
    // magick wins over convert even though convert's folder comes first on PATH.
    QTest::newRow("both") << true << true << "magick";
    QTest::newRow("magick only") << true << false << "magick";
    QTest::newRow("convert only") << false << true << "convert";
    QTest::newRow("neither") << false << false << "";
}

void TestGifAssembly::findImageMagick()
{
    QFETCH(bool, withMagick);
    QFETCH(bool, withConvert);
    QFETCH(QString, found);
    // Two folders on PATH, convert in the first, so that order on PATH is not what decides.
    QTemporaryDir first;
    QTemporaryDir second;
    if (withConvert)
        writeFakeProgram(first.path(), QStringLiteral("convert"), QStringLiteral("exit 0"));
    if (withMagick)
        writeFakeProgram(second.path(), QStringLiteral("magick"), QStringLiteral("exit 0"));
    // PATH holds only these two folders, first before second, so no installed ImageMagick can be
    // found.
    ScopedPath path(first.path() + QLatin1Char(':') + second.path());

    // The expected value is the full path in the folder holding the program that wins, or an empty
    // string when neither is present.
    const QString expected = found.isEmpty()
        ? QString()
        : (found == QLatin1String("magick") ? second : first).filePath(found);
    QCOMPARE(GifAssembly::findImageMagick(), expected);
}

void TestGifAssembly::assembleGifPassesTenArguments()
{
    QTemporaryDir dir;
    const QString fake = writeRecordingFake(dir.path(), QStringLiteral("convert"));
    ScopedWorkingDir work;
    // The output folder must exist beforehand. Its space, and the space in the frame folder, must
    // each reach the program inside a single argument.
    QVERIFY(QDir().mkdir(QStringLiteral("out dir")));
    QString err = Untouched;
    QVERIFY2(GifAssembly::assembleGif(fake, QStringLiteral("/some where/frames"), 24,
                                      QStringLiteral("out dir/my gif.gif"), &err),
             qPrintable(err));
    // On success the error string must be left untouched.
    QCOMPARE(err, Untouched);
    // The expected arguments in order: delay 4 from 24 fps (100 / 24 rounded down), the frame
    // pattern as one argument, -loop 0, and last the output path, relative and exactly as given.
    const QStringList expected { "-delay",
                                 "4",
                                 "-dispose",
                                 "Background",
                                 "-layers",
                                 "Optimize",
                                 "/some where/frames/frame_*.png",
                                 "-loop",
                                 "0",
                                 "out dir/my gif.gif" };
    // One recorded line per argument, so ten lines means exactly ten arguments with no splitting.
    QCOMPARE(fileLines(dir.filePath(QStringLiteral("args.txt"))), expected);
}

void TestGifAssembly::assembleGifFailures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("standing"); // at out.gif before the run: "", "old gif", "folder"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");

    // A script fragment that writes a GIF to the program's last argument, which is the output
    // path.
    const QString gif = writeGifToLastArgument();
    // One message for every run that ends without a GIF of its own at out.gif, whatever its exit
    // code.
    const QString noGif = QStringLiteral("ImageMagick did not write a GIF to: out.gif");
    // Failure messages are "ImageMagick failed (exit N): " followed by all of stderr as written,
    // trailing newline included.
    QTest::newRow("exit with a line on stderr")
        << "echo 'convert: no images defined' >&2; exit 1"
        << "" << false << "ImageMagick failed (exit 1): convert: no images defined\n";
    // With nothing on stderr, the message ends after the colon and space.
    QTest::newRow("exit silently") << "exit 3"
                                   << "" << false << "ImageMagick failed (exit 3): ";
    // The expected text shows stderr read as UTF-8, with several lines kept as they are.
    QTest::newRow("several lines, non-ascii")
        << "printf 'a\\nb \\303\\251\\n' >&2; exit 2"
        << "" << false << QString::fromUtf8("ImageMagick failed (exit 2): a\nb é\n");
    // Output on stderr alone is no failure when the exit code is 0 and a GIF is written.
    QTest::newRow("warning but success") << "echo 'warning' >&2\n" + gif << "" << true << Untouched;
    QTest::newRow("older GIF replaced") << gif << "old gif" << true << Untouched;
    // The script kills itself with signal 9, and the row expects that signal number in the message
    // in place of an exit code.
    QTest::newRow("crash") << "kill -9 $$"
                           << "" << false << "ImageMagick failed (exit 9): ";
    // An empty script selects the branch in assembleGifFailures that writes an executable whose
    // interpreter does not exist.
    QTest::newRow("missing interpreter") << ""
                                         << "" << false << "Failed to start ImageMagick.";
    // "-" leaves the program path unwritten, so there is nothing at all to run.
    QTest::newRow("no such program") << "-"
                                     << "" << false << "Failed to start ImageMagick.";
    // Exit code 0, yet no GIF of this run at the output path.
    QTest::newRow("nothing written") << "exit 0"
                                     << "" << false << noGif;
    QTest::newRow("older GIF left as it was") << "exit 0"
                                              << "old gif" << false << noGif;
    // `for output; do :; done` walks the arguments and leaves `output` set to the last one, the
    // output path. The file then starts with the PNG signature instead of GIF's.
    QTest::newRow("PNG written") << "for output; do :; done; printf '\\211PNG\\r\\n' > \"$output\""
                                 << "" << false << noGif;
    // Files with numbered names next to out.gif do not count as the output.
    QTest::newRow("numbered files written instead")
        << "printf 'GIF89a' > out-0.gif; printf 'GIF89a' > out-1.gif"
        << "" << false << noGif;
    QTest::newRow("folder at the output") << "exit 0"
                                          << "folder" << false << noGif;
}

void TestGifAssembly::assembleGifFailures()
{
    QFETCH(QString, script);
    QFETCH(QString, standing);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // This path is used as given when no program is written at it.
    QString program = dir.filePath(QStringLiteral("convert"));
    if (script.isEmpty()) {
        // Executable, but its interpreter does not exist, so it cannot be started.
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/nonexistent/interpreter\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (script != QLatin1String("-")) {
        // Any other script becomes an executable shell program at that same path.
        program = writeFakeProgram(dir.path(), QStringLiteral("convert"), script);
    }

    // The relative output path lands in the working directory, as ImageMagick's own does.
    const auto runInFreshFolder = [&](QString *err) {
        // Each call gets its own empty working folder, so the second run cannot find the GIF the
        // first run left.
        ScopedWorkingDir work;
        if (standing == QLatin1String("old gif")) {
            QFile old(QStringLiteral("out.gif"));
            if (!old.open(QIODevice::WriteOnly) || old.write("GIF89a, an older run") < 0)
                qFatal("cannot write the older GIF");
            // Dated an hour back, so its time cannot match a file written during the run.
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                            QFileDevice::FileModificationTime);
        } else if (standing == QLatin1String("folder")) {
            QDir().mkdir(QStringLiteral("out.gif"));
        }
        return GifAssembly::assembleGif(program, dir.path(), 10, QStringLiteral("out.gif"), err);
    };
    QString err = Untouched;
    // The result and the message are checked together, so a success that still writes a message
    // fails too.
    QCOMPARE(runInFreshFolder(&err), ok);
    QCOMPARE(err, message);
    // Without a place for the message the outcome is the same.
    QCOMPARE(runInFreshFolder(nullptr), ok);
}

void TestGifAssembly::writeFramesMatchesSequentialSave()
{
    const int frameCount = 41;
    QTemporaryDir parallel;
    // One counter per frame, zeroed by make_unique's value-initialisation. They are atomic because
    // the renderer runs on several threads at once.
    auto calls = std::make_unique<std::atomic<int>[]>(frameCount);
    // The lambda captures the array by reference, and it outlives no use because writeFrames
    // returns before the counters are read.
    const FrameRenderer render = [&calls](int index) {
        calls[size_t(index)].fetch_add(1);
        return patternFrame(index);
    };

    QString err = Untouched;
    QVERIFY(GifAssembly::writeFrames(frameCount, render, parallel.path(), &err));
    QCOMPARE(err, Untouched);

    // Exactly one call per index shows that no frame was skipped or rendered twice across threads.
    for (int i = 0; i < frameCount; ++i)
        QCOMPARE(calls[size_t(i)].load(), 1);
    // The files must equal, byte for byte, what saving the frames one after another gives, and no
    // other files may be present.
    QCOMPARE(differenceFromSequentialSave(parallel.path(), frameCount), QString());
}

void TestGifAssembly::writeFramesWhenThreadsAreRefused_data()
{
    QTest::addColumn<int>("allowed");
    QTest::newRow("no thread starts") << 0;
    QTest::newRow("one thread starts") << 1;
}

void TestGifAssembly::writeFramesWhenThreadsAreRefused()
{
    QFETCH(int, allowed);
    // Helpers are only tried up to the number of cores, less the calling thread.
    if (QThread::idealThreadCount() < allowed + 2)
        QSKIP("too few cores to try more helper threads than are allowed");

    const int frameCount = 23;
    QTemporaryDir dir;
    std::mutex mutex;
    std::set<std::thread::id> workers;
    const FrameRenderer render = [&](int index) {
        // The lock guards the set, since the renderer runs on whichever threads writeFrames uses.
        const std::lock_guard<std::mutex> lock(mutex);
        workers.insert(std::this_thread::get_id());
        return patternFrame(index);
    };

    QString err = Untouched;
    {
        // The limit covers only the writeFrames call. Leaving the block makes threads unlimited
        // again before the checks and the reference save run.
        ThreadLimit limit(allowed);
        // Success is still required when helper threads cannot start: the frames must get written
        // on the threads that did start.
        QVERIFY(GifAssembly::writeFrames(frameCount, render, dir.path(), &err));
    }
    QCOMPARE(err, Untouched);
    // The refusal was met: no more workers than this thread and the threads let start.
    QVERIFY(int(workers.size()) <= allowed + 1);
    // With no thread allowed, the calling thread is the only possible worker, and it must have
    // done the rendering.
    if (allowed == 0)
        QVERIFY(workers.count(std::this_thread::get_id()) == 1);
    // The frames must still match a sequential save, so no frame was lost with the refused
    // threads.
    QCOMPARE(differenceFromSequentialSave(dir.path(), frameCount), QString());
}

void TestGifAssembly::writeFramesEmpty()
{
    QTemporaryDir dir;
    const QString framesDir = dir.filePath(QStringLiteral("run/frames"));
    bool called = false;
    // Zero frames with no place for a message: the call succeeds and the renderer must never run.
    QVERIFY(GifAssembly::writeFrames(
        0,
        [&called](int) {
            called = true;
            return QImage();
        },
        framesDir));
    QVERIFY(!called);
    // The folder and its missing parent "run" are still created, and left empty.
    QVERIFY(QFileInfo(framesDir).isDir());
    QVERIFY(QDir(framesDir).isEmpty());
}

void TestGifAssembly::writeFramesReportsLowestFailure()
{
    // Frame 20 fails first in time; frame 4 fails later but is lower, so it is the one named,
    // and every frame below it is still written.
    QTemporaryDir dir;
    const FrameRenderer render = [](int index) {
        if (index == 4) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return QImage();
        }
        // Frame 20 returns a null image at once, while the others are small pattern frames that
        // save normally.
        return index == 20 ? QImage() : patternFrame(index, 16);
    };
    QString err;
    QVERIFY(!GifAssembly::writeFrames(40, render, dir.path(), &err));
    // The message names the full path of the lowest failing frame, not the first failure in time.
    QCOMPARE(err, QStringLiteral("Failed saving %1/frame_0004.png").arg(dir.path()));
    for (int i = 0; i < 4; ++i)
        QVERIFY(QFileInfo::exists(GifAssembly::frameFilePath(dir.path(), i)));
    // Frame 4's renderer returned a null image, so no file exists for it.
    QVERIFY(!QFileInfo::exists(GifAssembly::frameFilePath(dir.path(), 4)));
    // The same failure is reported when there is no place for the message.
    QVERIFY(!GifAssembly::writeFrames(40, render, dir.path()));
}

void TestGifAssembly::writeFramesFolderNotMade()
{
    // A regular file where the folder should be: the folder cannot be made, even by root.
    QTemporaryDir dir;
    // An empty regular file, created and closed at once.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // framesDir lies under that file, so no folder can be created there.
    const QString framesDir = blocker.fileName() + QStringLiteral("/frames");
    QString err;
    QVERIFY(!GifAssembly::writeFrames(
        3, [](int i) { return patternFrame(i, 8); }, framesDir, &err));
    // When the folder cannot be made, the message names frame 0's path, the first file that could
    // not be saved.
    QCOMPARE(err, QStringLiteral("Failed saving %1/frame_0000.png").arg(framesDir));
}

void TestGifAssembly::saveFramesRemovesFolderAfterSuccess()
{
    QTemporaryDir tools;
    const QString fake = writeRecordingFake(tools.path(), QStringLiteral("magick"));
    ScopedWorkingDir work;
    QString err = Untouched;
    // The template is relative, so the run folder is made in the working folder set by work.
    // Twelve frames of 8 px at 12 fps.
    QVERIFY(GifAssembly::saveFramesAsGif(
        12, [](int i) { return patternFrame(i, 8); }, QStringLiteral("gif_test_XXXXXX"), fake, 12,
        QStringLiteral("out.gif"), &err));
    QCOMPARE(err, Untouched);

    // ImageMagick saw all frames in "frames" inside a folder made from the template here.
    const QStringList args = fileLines(tools.filePath(QStringLiteral("args.txt")));
    QCOMPARE(args.size(), 10);
    // The seventh argument is the frame pattern, ending in /frames/frame_*.png. Two path steps up
    // from it is the run folder.
    const QString pattern = args.at(6);
    const QString runDir = QFileInfo(QFileInfo(pattern).path()).path();
    // The run folder's parent is the working folder.
    QCOMPARE(QFileInfo(runDir).path(), work.path());
    QVERIFY2(QFileInfo(runDir).fileName().startsWith(QLatin1String("gif_test_")),
             qPrintable(runDir));
    QCOMPARE(QFileInfo(pattern).path(), runDir + QStringLiteral("/frames"));
    const QStringList seen = fileLines(tools.filePath(QStringLiteral("seen.txt")));
    // All 12 frame files were in place before ImageMagick was started.
    QCOMPARE(seen.size(), 12);
    QCOMPARE(seen.first(), QStringLiteral("frame_0000.png"));
    QCOMPARE(seen.last(), QStringLiteral("frame_0011.png"));

    // Only the GIF is left: the run folder and its frames are gone.
    QCOMPARE(work.entries(), QStringList { QStringLiteral("out.gif") });
}

void TestGifAssembly::saveFramesRemovesFolderAfterFailure_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("nullFrame");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("magickRan");
    // The fake exits 1 and writes nothing to stderr, so the message ends after the colon.
    // nullFrame -1 matches no index, so every frame renders.
    QTest::newRow("imagemagick fails") << 1 << -1 << "ImageMagick failed (exit 1): " << true;
    // Frame 2 renders as a null image, so ImageMagick must never run. The %1 marks a message whose
    // parts are checked below.
    QTest::newRow("frame fails") << 0 << 2 << "Failed saving %1/frame_0002.png" << false;
}

void TestGifAssembly::saveFramesRemovesFolderAfterFailure()
{
    QFETCH(int, exitCode);
    QFETCH(int, nullFrame);
    QFETCH(QString, message);
    QFETCH(bool, magickRan);
    QTemporaryDir tools;
    const QString fake = writeRecordingFake(tools.path(), QStringLiteral("magick"), exitCode);
    ScopedWorkingDir work;
    const FrameRenderer render
        = [nullFrame](int i) { return i == nullFrame ? QImage() : patternFrame(i, 8); };
    QString err;
    QVERIFY(!GifAssembly::saveFramesAsGif(5, render, QStringLiteral("gif_test_XXXXXX"), fake, 12,
                                          QStringLiteral("out.gif"), &err));
    // args.txt appears only if the fake was started.
    QCOMPARE(QFileInfo::exists(tools.filePath(QStringLiteral("args.txt"))), magickRan);
    if (message.contains(QLatin1String("%1"))) {
        // The failing path is inside the run's folder, whose random name is only known now.
        QVERIFY2(err.startsWith(QStringLiteral("Failed saving %1/gif_test_").arg(work.path())),
                 qPrintable(err));
        QVERIFY2(err.endsWith(QLatin1String("/frames/frame_0002.png")), qPrintable(err));
    } else {
        QCOMPARE(err, message);
    }
    // Either way the run folder is removed, leaving the working folder empty.
    QCOMPARE(work.entries(), QStringList());
}

void TestGifAssembly::saveFramesTempFolderNotCreated()
{
    // The working directory is gone, so no folder can be made in it, even by root.
    QTemporaryDir tools;
    const QString fake = writeRecordingFake(tools.path(), QStringLiteral("magick"));
    ScopedWorkingDir work;
    // The working folder is removed while it is still current.
    QVERIFY(QDir().rmdir(work.path()));
    bool rendered = false;
    QString err;
    QVERIFY(!GifAssembly::saveFramesAsGif(
        3,
        [&rendered](int i) {
            rendered = true;
            return patternFrame(i, 8);
        },
        QStringLiteral("gif_test_XXXXXX"), fake, 12, QStringLiteral("out.gif"), &err));
    // The call reports its own message for this case rather than a frame path.
    QCOMPARE(err, QStringLiteral("Could not create temp directory."));
    // When the run folder cannot be made, no frame is rendered and ImageMagick is not started.
    QVERIFY(!rendered);
    QVERIFY(!QFileInfo::exists(tools.filePath(QStringLiteral("args.txt"))));
}

void TestGifAssembly::saveFramesWithRealImageMagick()
{
    QTemporaryDir tools;
    // This test fails rather than skips when ImageMagick cannot be linked.
    QVERIFY2(linkRealImageMagick(tools.path()), "Debian's ImageMagick is not installed");
    ScopedPath path(tools.path());
    const QString magick = GifAssembly::findImageMagick();
    // Only convert sits in the linked folder, so findImageMagick returns its path.
    QCOMPARE(magick, tools.filePath(QStringLiteral("convert")));

    const QList<QColor> colors { Qt::red, Qt::green, Qt::blue };
    ScopedWorkingDir work;
    QString err;
    // A relative output path lands in the working directory.
    QVERIFY2(GifAssembly::saveFramesAsGif(
                 int(colors.size()), [&colors](int i) { return solidFrame(colors.at(i)); },
                 QStringLiteral("gif_test_XXXXXX"), magick, 24, QStringLiteral("out.gif"), &err),
             qPrintable(err));
    // The run folder is removed here too, leaving only the GIF.
    QCOMPARE(work.entries(), QStringList { QStringLiteral("out.gif") });

    const GifInfo gif = readGif(work.path() + QStringLiteral("/out.gif"));
    QVERIFY(gif.readable);
    QCOMPARE(gif.frameCount, 3);
    QCOMPARE(gif.loopCount, -1);
    // 24 fps gives a delay of 4 hundredths, read back as 40 ms per frame.
    QCOMPARE(gif.delaysMs, (QList<int> { 40, 40, 40 }));
    for (int i = 0; i < gif.frameCount; ++i) {
        // The frames keep solidFrame's default 32 px edge.
        QCOMPARE(gif.frames.at(i).size(), QSize(32, 32));
        // Solid red, green and blue must come back exactly, both at the centre and at a corner
        // pixel, and in frame order.
        QCOMPARE(gif.frames.at(i).pixelColor(16, 16), colors.at(i));
        QCOMPARE(gif.frames.at(i).pixelColor(0, 31), colors.at(i));
    }
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGifAssembly)
#include "tst_gifassembly.moc"
