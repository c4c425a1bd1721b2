/*
 * Drives the main window's preview label through still images, animated GIFs and unusable paths,
 * and checks how log lines reach the status bar and the message handler. Before each test function
 * a fresh MainWindow is built, shown and waited on until exposed, and m_label points at its
 * "lblPreview" label until cleanup. Stills are written as red and blue PNGs into a temporary
 * folder. Their shown size is judged by fitProblem against the label's contents rect, and movies
 * are checked through the QMovie the label holds. Log output is caught by installing captureLog
 * only around appendLog calls.
 */
#include "mainwindow.h"
#include "testsupport.h"

// Qt
#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QTest>

// std
#include <memory>

namespace {

// The data folder macro is a string literal, so it joins with the file name at compile time.
const QString gifFixture = QStringLiteral(PLORVEX_TEST_DATA_DIR "/wide-two-frames.gif");
// Frame size of the fixture file; fitProblem compares shown sizes against it, so it must match the
// file.
const QSize gifSize(60, 30);

struct LogLine
{
    QtMsgType type;
    QString category;
    QString message;
};
// Global because a Qt message handler is a plain function pointer and cannot capture test state.
QList<LogLine> capturedLog;

void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // For plain qDebug calls the category reported is "default", which appendLog checks.
    capturedLog.append({ type, QString::fromLatin1(context.category), message });
}

// Left half red, right half blue, so a shown still can be told from any other image.
QString writeStill(const QString &dir, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // The blue half is width minus width/2, so odd widths are fully covered, e.g. 7 splits into 3
    // red and 4 blue.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    painter.end();
    // The size is in the name, so stills of different sizes never overwrite each other; the same
    // size does.
    const QString path = QDir(dir).filePath(
        QStringLiteral("still-%1x%2.png").arg(size.width()).arg(size.height()));
    // An empty return means the save failed; callers check or pass it on as a bad path.
    return image.save(path) ? path : QString();
}

QString writeTextFile(const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    return TestSupport::writeFile(path, "not an image\n") ? path : QString();
}

// Empty when `shown` fills `target` in one direction, stays inside it in the other and keeps
// the aspect ratio of `source` to within a pixel.
QString fitProblem(const QSize &shown, const QSize &source, const QSize &target)
{
    const bool fillsWidth = shown.width() == target.width() && shown.height() <= target.height();
    const bool fillsHeight = shown.height() == target.height() && shown.width() <= target.width();
    // The cross product is zero when the two ratios match. One pixel of rounding in the height
    // gives |cross| equal to the source width, hence the tolerance. For a 60x30 source: 200x100
    // gives 0; 200x99 gives 6000-5940=60, which passes. qint64 keeps 2000-wide products from
    // overflowing.
    const qint64 cross
        = qint64(shown.width()) * source.height() - qint64(shown.height()) * source.width();
    if ((fillsWidth || fillsHeight) && qAbs(cross) <= qMax(source.width(), source.height()))
        return {};
    return QStringLiteral("%1x%2 shown for a %3x%4 source in a %5x%6 area")
        .arg(shown.width())
        .arg(shown.height())
        .arg(source.width())
        .arg(source.height())
        .arg(target.width())
        .arg(target.height());
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wordmarkAtStart();
    void stillFitsTheArea_data();
    void stillFitsTheArea();
    void stillUnscaledWhenAreaTooSmall();
    void placeholder_data();
    void placeholder();
    void gifPlaysAndRefits();
    void movieKeepsItsShapeOverManyResizes();
    void movieReplaced_data();
    void movieReplaced();
    void missingGifChangesNothing();

    void appendLog_data();
    void appendLog();
    void laterLogLineReplacesEarlier();

private:
    // contentsRect excludes margins, which stillUnscaledWhenAreaTooSmall uses to shrink the usable
    // area.
    QSize target() const { return m_label->contentsRect().size(); }
    void resizeWindow(const QSize &size);

    TestSupport::IsolatedUserData m_userData;
    QTemporaryDir m_files;
    std::unique_ptr<MainWindow> m_window;
    // Owned by the window; cleared in cleanup so it never outlives it.
    QLabel *m_label = nullptr;
};

void TestPreview::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(QFileInfo::exists(gifFixture));
}

void TestPreview::init()
{
    m_window = std::make_unique<MainWindow>();
    m_label = m_window->findChild<QLabel *>(QStringLiteral("lblPreview"));
    QVERIFY(m_label);
    m_window->show();
    // Without an exposed window the label has no laid-out size to fit images into.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPreview::cleanup()
{
    m_window.reset();
    m_label = nullptr;
}

void TestPreview::resizeWindow(const QSize &size)
{
    // Layout applies the new size later, so this waits until the label really changed. A resize
    // that leaves the label's size unchanged fails after the timeout.
    const QSize before = m_label->size();
    m_window->resize(size);
    QTRY_VERIFY(m_label->size() != before);
}

void TestPreview::wordmarkAtStart()
{
    // The wordmark resource must be shown pixel for pixel at its own 164x43 size.
    const QImage wordmark(QStringLiteral(":/icons/plorvex.png"));
    QCOMPARE(wordmark.size(), QSize(164, 43));
    QCOMPARE(TestSupport::imageDifference(m_label->pixmap().toImage(), wordmark), QString());
    QCOMPARE(m_label->alignment(), Qt::AlignCenter);
    QVERIFY(!m_label->hasScaledContents());
    QCOMPARE(m_label->minimumSize(), QSize(240, 180));
    QCOMPARE(m_label->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(m_label->sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));

    // Resizing does not scale the wordmark.
    resizeWindow(QSize(1200, 800));
    QCOMPARE(m_label->pixmap().size(), QSize(164, 43));
}

void TestPreview::stillFitsTheArea_data()
{
    QTest::addColumn<QSize>("source");
    // A small still is scaled up to fill the area, a large one scaled down, and a tall one fills
    // the height.
    QTest::newRow("smaller than the area") << QSize(40, 20);
    QTest::newRow("larger than the area") << QSize(2000, 1000);
    QTest::newRow("tall") << QSize(30, 300);
}

void TestPreview::stillFitsTheArea()
{
    QFETCH(QSize, source);
    const QString path = writeStill(m_files.path(), source);
    QVERIFY(!path.isEmpty());

    m_window->refreshPreview(path);
    QPixmap shown = m_label->pixmap();
    QCOMPARE(fitProblem(shown.size(), source, target()), QString());
    const QImage image = shown.toImage();
    // One pixel in from each side at mid-height: red left and blue right show the image is neither
    // mirrored nor cropped to one half.
    QCOMPARE(image.pixelColor(1, image.height() / 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(image.width() - 2, image.height() / 2), QColor(Qt::blue));

    // Refitted from the full-size still, not from the copy shown before.
    resizeWindow(QSize(1300, 900));
    QCOMPARE(fitProblem(m_label->pixmap().size(), source, target()), QString());
}

// With no usable area the still is shown as it is rather than scaled to nothing.
void TestPreview::stillUnscaledWhenAreaTooSmall()
{
    const QString path = writeStill(m_files.path(), QSize(50, 40));
    // A right margin of width-1 leaves a contents area one pixel wide.
    m_label->setContentsMargins(0, 0, m_label->width() - 1, 0);
    QCOMPARE(target().width(), 1);

    m_window->refreshPreview(path);
    // Checked once after loading and again after a refit; both keep the still's own size.
    QCOMPARE(m_label->pixmap().size(), QSize(50, 40));
    m_window->updatePreviewDisplay();
    QCOMPARE(m_label->pixmap().size(), QSize(50, 40));
}

void TestPreview::placeholder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asGif"); // shown with showGifInPreview rather than refreshPreview
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/front.png") << false;
    QTest::newRow("folder") << QDir::tempPath() << false;
    // The row values are only names; the test body replaces them with real text files.
    QTest::newRow("text file") << QStringLiteral("text.png") << false; // made in the test
    QTest::newRow("text file as gif") << QStringLiteral("text.gif") << true;
}

void TestPreview::placeholder()
{
    QFETCH(QString, path);
    QFETCH(bool, asGif);
    if (path.startsWith(QLatin1String("text.")))
        path = writeTextFile(m_files.path(), path);
    // A still is shown first, so the test proves the bad path removes it.
    m_window->refreshPreview(writeStill(m_files.path(), QSize(80, 60)));
    QVERIFY(!m_label->pixmap().isNull());

    if (asGif)
        m_window->showGifInPreview(path);
    else
        m_window->refreshPreview(path);
    QVERIFY(!m_label->movie());
    QCOMPARE(m_label->text(), QStringLiteral("Preview"));
    QVERIFY(m_label->pixmap().isNull());

    // The earlier still is gone for good: a resize must not bring it back.
    resizeWindow(QSize(1200, 800));
    QVERIFY(m_label->pixmap().isNull());
    QCOMPARE(m_label->text(), QStringLiteral("Preview"));
}

void TestPreview::gifPlaysAndRefits()
{
    // A still is shown first, so the movie must replace its pixmap.
    m_window->refreshPreview(writeStill(m_files.path(), QSize(80, 60)));
    m_window->showGifInPreview(gifFixture);

    QMovie *movie = m_label->movie();
    QVERIFY(movie);
    QCOMPARE(movie->state(), QMovie::Running);
    QCOMPARE(movie->fileName(), gifFixture);
    QVERIFY(m_label->pixmap().isNull());
    QCOMPARE(fitProblem(movie->scaledSize(), gifSize, target()), QString());
    // Frames arrive from the movie's timer, so the test waits until one at the new scaled size is
    // shown.
    QTRY_COMPARE(movie->currentPixmap().size(), movie->scaledSize());

    resizeWindow(QSize(1200, 800));
    // The same QMovie keeps playing after a resize; it is rescaled, not replaced.
    QCOMPARE(m_label->movie(), movie);
    QCOMPARE(fitProblem(movie->scaledSize(), gifSize, target()), QString());
    QTRY_COMPARE(movie->currentPixmap().size(), movie->scaledSize());
    // The fixture has two frames; reaching frame 1 shows playback advances after the refit.
    QTRY_VERIFY(movie->currentFrameNumber() == 1);
    // The last still is not brought back by the resize.
    QVERIFY(m_label->pixmap().isNull());
}

// Each refit must start from the file's frame size: fitting from the last scaled frame loses a
// pixel to rounding each time, and a few drags would flatten the movie.
void TestPreview::movieKeepsItsShapeOverManyResizes()
{
    m_window->showGifInPreview(gifFixture);
    QMovie *movie = m_label->movie();
    QVERIFY(movie);
    // Eight refits between two widths; any drift from refitting the last frame would add up past
    // fitProblem's one-pixel tolerance.
    for (int round = 0; round < 4; ++round) {
        for (const int width : { 1251, 953 }) {
            resizeWindow(QSize(width, 550));
            // A frame at the new scale must have arrived before the next refit.
            QTRY_COMPARE(movie->currentPixmap().size(), movie->scaledSize());
        }
    }
    QCOMPARE(fitProblem(movie->scaledSize(), gifSize, target()), QString());
}

void TestPreview::movieReplaced_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("by a still") << QStringLiteral("still");
    QTest::newRow("by another gif") << QStringLiteral("gif");
    QTest::newRow("by a file that is no gif") << QStringLiteral("broken gif");
}

void TestPreview::movieReplaced()
{
    QFETCH(QString, replacement);
    m_window->showGifInPreview(gifFixture);
    // QPointer turns null once the QMovie is deleted, which the end of the test waits for.
    QPointer<QMovie> first = m_label->movie();
    QVERIFY(first);

    if (replacement == QLatin1String("still")) {
        m_window->refreshPreview(writeStill(m_files.path(), QSize(80, 60)));
        QVERIFY(!m_label->movie());
        QVERIFY(!m_label->pixmap().isNull());
    } else if (replacement == QLatin1String("gif")) {
        m_window->showGifInPreview(gifFixture);
        QVERIFY(m_label->movie());
        QVERIFY(m_label->movie() != first);
        QCOMPARE(m_label->movie()->state(), QMovie::Running);
    } else {
        m_window->showGifInPreview(writeTextFile(m_files.path(), QStringLiteral("broken.gif")));
        QVERIFY(!m_label->movie());
        QCOMPARE(m_label->text(), QStringLiteral("Preview"));
    }

    // Stopped and detached at once, deleted once the event loop runs.
    QVERIFY(first);
    QCOMPARE(first->state(), QMovie::NotRunning);
    // Deletion waits for the event loop, so the test polls until the pointer clears.
    QTRY_VERIFY(first.isNull());
    const int expectedMovies = replacement == QLatin1String("gif") ? 1 : 0;
    // Only the replacing movie, if any, is left among the label's child movies.
    QCOMPARE(m_label->findChildren<QMovie *>().size(), expectedMovies);
}

void TestPreview::missingGifChangesNothing()
{
    // The wordmark shown at start is the reference; a GIF path that does not exist must leave it
    // untouched.
    const QImage before = m_label->pixmap().toImage();
    m_window->showGifInPreview(QDir(m_files.path()).filePath(QStringLiteral("never-made.gif")));
    QVERIFY(!m_label->movie());
    QCOMPARE(TestSupport::imageDifference(m_label->pixmap().toImage(), before), QString());
}

void TestPreview::appendLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("GIF generated: /tmp/out.gif");
    // An empty text still produces one log line holding only the prefix.
    QTest::newRow("empty") << QString();
    QTest::newRow("line breaks and quotes") << QStringLiteral("two\nlines \"quoted\" \\ end ");
}

void TestPreview::appendLog()
{
    QFETCH(QString, text);
    capturedLog.clear();
    // The previous handler is restored right after, so QtTest's own output is not captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    m_window->appendLog(text);
    qInstallMessageHandler(previous);

    QCOMPARE(m_window->statusBar()->currentMessage(), text);
    // Exactly one debug message per call, in the default category, with the text after the prefix.
    QCOMPARE(capturedLog.size(), 1);
    QCOMPARE(capturedLog.first().type, QtDebugMsg);
    QCOMPARE(capturedLog.first().category, QStringLiteral("default"));
    QCOMPARE(capturedLog.first().message, QStringLiteral("[Plorvex] ") + text);
}

void TestPreview::laterLogLineReplacesEarlier()
{
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    m_window->appendLog(QStringLiteral("first"));
    m_window->appendLog(QStringLiteral("second"));
    qInstallMessageHandler(previous);

    // The status bar shows only the latest line, while every line still reaches the message
    // handler in order.
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("second"));
    QCOMPARE(capturedLog.size(), 2);
    QCOMPARE(capturedLog.at(0).message, QStringLiteral("[Plorvex] first"));
    QCOMPARE(capturedLog.at(1).message, QStringLiteral("[Plorvex] second"));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
