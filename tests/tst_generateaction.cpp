// Qt
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>

// Local
#include "generateaction.h"
#include "mainwindow.h"
#include "testsupport.h"

// std
#include <memory>

using TestSupport::ModalAnswerer;

namespace {

// Drives the main window's Generate button end to end and checks GenerateAction's pure helper
// functions, all through data-driven Qt Test rows. Each run gets a fresh window from init, with a
// low frame rate, a small size and a short duration so the generated GIFs stay small; cleanup
// destroys the window and deletes out.gif. Slot tests set the paths and mode radios, capture the
// log with LogCapture and put the linked ImageMagick folder on PATH with ScopedPath. clickGenerate
// then records and dismisses every message box, and the test compares the boxes, log, status bar,
// preview movie and written GIF.
const QStringList modeRadios
    = { "radioSpin", "radioYawSpin", "radioFlipUD", "radioOscillate", "radioGlobe", "radioPulse" };

// The window's log lines ("[Plorvex] " on the debug channel) while it lives.
class LogCapture
{
public:
    // s_current is a single static pointer, so nesting two captures leaves the outer one receiving
    // nothing once the inner one is destroyed.
    LogCapture()
    {
        s_current = this;
        // The handler that was active before is kept so it can still be called for each message
        // and be put back later.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // After the old handler is restored, no further messages reach handle, so clearing
        // s_current afterwards cannot lose a line this capture should have kept.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // Captured messages in arrival order, with the prefix removed; a message without the prefix is
    // never stored.
    QStringList lines;

private:
    // Static because qInstallMessageHandler takes a plain function pointer, so it reaches the live
    // capture only through s_current; it matches by prefix alone, whatever the message type.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QString prefix = QStringLiteral("[Plorvex] ");
        // For example, a message of the prefix followed by "GIF generated: out.gif" is stored as
        // "GIF generated: out.gif".
        if (s_current && message.startsWith(prefix))
            s_current->lines.append(message.mid(prefix.size()));
        // Every message is forwarded, captured or not, so the test output still shows what the
        // window logged.
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }
    static LogCapture *s_current;
    QtMessageHandler m_previous = nullptr;
};
LogCapture *LogCapture::s_current = nullptr;

// A message box as the user saw it.
struct Box
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    // True only when the preview label had a movie and it was Running at the moment the box came
    // up.
    bool previewPlaying = false;
    QString statusLine; // the log line shown while the box was open
};

} // namespace

// Qt Test calls init before and cleanup after each test function, once per data row, so every row
// starts with a new MainWindow and no out.gif.
class TestGenerateAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void durations_data();
    void durations();
    void cycles_data();
    void cycles();
    void backgroundText_data();
    void backgroundText();
    void globeAxisText_data();
    void globeAxisText();

    void rejectedClicks_data();
    void rejectedClicks();
    void generatesEachMode_data();
    void generatesEachMode();
    void failedRuns_data();
    void failedRuns();
    void globeBackImage_data();
    void globeBackImage();

private:
    // Resolves a name inside the temporary folder that initTestCase fills once for the whole run.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    template<typename T>
    T *widget(const QString &name) const
    {
        // qFatal aborts the whole run, so a widget renamed in the form shows up at once rather
        // than as a null dereference later.
        T *found = m_window->findChild<T *>(name);
        if (!found)
            qFatal("no widget %s", qPrintable(name));
        return found;
    }
    void checkModes(const QStringList &checked) const;
    void setPaths(const QString &front, const QString &output) const;
    QList<Box> clickGenerate() const;
    // Null while the label has no movie, which is what failedRuns expects after an error.
    QMovie *previewMovie() const { return widget<QLabel>(QStringLiteral("lblPreview"))->movie(); }

    TestSupport::IsolatedUserData m_userData;
    TestSupport::ScopedWorkingDir m_workingDir; // the generators' temporary folders go here
    // Holds the input files made in initTestCase and the out.gif each generating test writes.
    QTemporaryDir m_dir;
    // Receives ImageMagick through linkRealImageMagick; tests put it on PATH only while they click
    // Generate.
    QTemporaryDir m_magickDir;
    // Replaced by init for every row and destroyed by cleanup.
    std::unique_ptr<MainWindow> m_window;
};

void TestGenerateAction::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_magickDir.isValid());
    // Without ImageMagick no generation can run, so the whole class is skipped rather than failed.
    if (!TestSupport::linkRealImageMagick(m_magickDir.path()))
        QSKIP("Debian's ImageMagick (/usr/bin/convert) is not installed");
    // Two colours and a clear margin, so every mode has something to move.
    QImage front(48, 32, QImage::Format_ARGB32);
    front.fill(Qt::transparent);
    // A 4-pixel transparent margin on every side; inside it, pixels with x below 24 are red and
    // the rest blue, so (10,10) is red, (30,10) blue and (2,2) transparent.
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 44; ++x)
            front.setPixel(x, y, x < 24 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    QVERIFY(front.save(file(QStringLiteral("front.png"))));
    QVERIFY(front.mirrored().save(file(QStringLiteral("back.png"))));
    // A symbolic link named like a GIF, so the output-replaces-input check must follow links
    // rather than compare path strings.
    QVERIFY(QFile::link(file(QStringLiteral("front.png")), file(QStringLiteral("front-link.gif"))));
    // The folder and the empty plain-file are front images that cannot load, and plain-file also
    // blocks any folder meant to be made below it.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    QFile plain(file(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
}

void TestGenerateAction::init()
{
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    // At 4 fps and 2.5 seconds the frame counts in generatesEachMode come out as 12 or 10, and
    // each frame as 64 pixels square.
    widget<QSpinBox>(QStringLiteral("spinFPS"))->setValue(4);
    widget<QSpinBox>(QStringLiteral("spinSizePx"))->setValue(64);
    widget<QDoubleSpinBox>(QStringLiteral("spinDuration"))->setValue(2.5);
    widget<QDoubleSpinBox>(QStringLiteral("spinYawMax"))->setValue(1.0);
    widget<QDoubleSpinBox>(QStringLiteral("spinYawMax_2"))->setValue(1.0);
    widget<QDoubleSpinBox>(QStringLiteral("spinGlobeRotations"))->setValue(1.0);
}

void TestGenerateAction::cleanup()
{
    // Removing out.gif keeps rejectedClicks' check that no output exists from seeing an earlier
    // row's file.
    m_window.reset();
    QFile::remove(file(QStringLiteral("out.gif")));
}

void TestGenerateAction::checkModes(const QStringList &checked) const
{
    // Every mode radio is set, unlisted ones to unchecked, so an empty list leaves no mode
    // selected.
    for (const QString &name : modeRadios)
        widget<QRadioButton>(name)->setChecked(checked.contains(name));
}

void TestGenerateAction::setPaths(const QString &front, const QString &output) const
{
    widget<QLineEdit>(QStringLiteral("editImagePath"))->setText(front);
    widget<QLineEdit>(QStringLiteral("editOutputPath"))->setText(output);
}

// Clicks Generate and answers every box that comes up with OK.
QList<Box> TestGenerateAction::clickGenerate() const
{
    QList<Box> boxes;
    // Called with each modal that opens; a failing QVERIFY2 or QCOMPARE inside returns from this
    // lambda only, but the test still fails.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, modal->metaObject()->className());
        // Preview and status are read while the box is open, so tests can tell whether they
        // changed before or after the box appeared.
        const QMovie *movie = previewMovie();
        boxes.append({ box->icon(), box->windowTitle(), box->text(),
                       movie && movie->state() == QMovie::Running,
                       m_window->statusBar()->currentMessage() });
        // Every box is expected to offer OK alone; clicking it closes the box so the click handler
        // can go on.
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    // The list is returned right after the click, so the tests expect every box to have been shown
    // and answered before click() returns.
    widget<QPushButton>(QStringLiteral("btnGenerate"))->click();
    return boxes;
}

void TestGenerateAction::durations_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("durationSeconds");
    QTest::addColumn<int>("wholeSeconds");
    QTest::addColumn<double>("spinDegPerSec");

    // Rounding half up: 2.5 gives 3 whole seconds and 360 / 2.5 = 144 degrees per second; 2.4
    // gives 2 and 360 / 2.4 = 150.
    QTest::newRow("half rounds up") << 2.5 << 2.5 << 3 << 144.0;
    QTest::newRow("below half") << 2.4 << 2.4 << 2 << 150.0;
    QTest::newRow("one and a half") << 1.5 << 1.5 << 2 << 240.0;
    QTest::newRow("shortest") << 0.1 << 0.1 << 1 << 3600.0;
    // Durations below 0.1 are raised to 0.1, so 0.05 and 0 both give one whole second and 360 /
    // 0.1 = 3600.
    QTest::newRow("below shortest") << 0.05 << 0.1 << 1 << 3600.0;
    QTest::newRow("zero") << 0.0 << 0.1 << 1 << 3600.0;
    QTest::newRow("longest") << 25.0 << 25.0 << 25 << 14.4;
}

void TestGenerateAction::durations()
{
    QFETCH(double, duration);
    QFETCH(double, durationSeconds);
    QFETCH(int, wholeSeconds);
    QFETCH(double, spinDegPerSec);
    QCOMPARE(GenerateAction::durationSeconds(duration), durationSeconds);
    QCOMPARE(GenerateAction::wholeSeconds(duration), wholeSeconds);
    // The spin rate is fed the clamped duration, so a zero entry gives 3600 rather than dividing
    // by zero.
    QCOMPARE(GenerateAction::spinDegPerSec(GenerateAction::durationSeconds(duration)),
             spinDegPerSec);
}

void TestGenerateAction::cycles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("flipCycles");
    QTest::addColumn<double>("yawCycles");

    // flipCycles drops the fraction and keeps at least 1 (2.9 gives 2, 0.5 and -1 give 1);
    // yawCycles keeps fractions but never goes below 0 (-1 gives 0).
    QTest::newRow("fraction dropped") << 2.9 << 2 << 2.9;
    QTest::newRow("below one") << 0.5 << 1 << 0.5;
    QTest::newRow("whole") << 3.0 << 3 << 3.0;
    QTest::newRow("zero") << 0.0 << 1 << 0.0;
    QTest::newRow("negative") << -1.0 << 1 << 0.0;
}

void TestGenerateAction::cycles()
{
    QFETCH(double, value);
    QFETCH(int, flipCycles);
    QFETCH(double, yawCycles);
    QCOMPARE(GenerateAction::flipCycles(value), flipCycles);
    QCOMPARE(GenerateAction::yawCycles(value), yawCycles);
}

void TestGenerateAction::backgroundText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    QTest::newRow("black") << "Black" << QColor(Qt::black);
    QTest::newRow("white") << "White" << QColor(Qt::white);
    QTest::newRow("any case") << "wHITE" << QColor(Qt::white);
    QTest::newRow("transparent") << "Transparent" << QColor(Qt::transparent);
    // Matching is case-blind but on the whole text, so "Blackish" falls back to transparent like
    // an empty string.
    QTest::newRow("only part of a word") << "Blackish" << QColor(Qt::transparent);
    QTest::newRow("empty") << "" << QColor(Qt::transparent);
}

void TestGenerateAction::backgroundText()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    // Comparing rgba values makes transparent match only a fully transparent black, not any colour
    // with zero alpha.
    QCOMPARE(GenerateAction::backgroundFromText(text).rgba(), color.rgba());
}

void TestGenerateAction::globeAxisText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("axis");

    QTest::newRow("horizontal") << "Horizontal" << int(GlobeAxisHorizontal);
    QTest::newRow("vertical") << "Vertical" << int(GlobeAxisVertical);
    QTest::newRow("tumble") << "Both (Tumble)" << int(GlobeAxisTumble);
    // Axis names are found anywhere in the text, in any case, and vertical is tested before the
    // others, so "Both Vertical" gives vertical; text naming no axis gives horizontal.
    QTest::newRow("any case, inside") << "turn vERTICAL" << int(GlobeAxisVertical);
    QTest::newRow("vertical wins over both") << "Both Vertical" << int(GlobeAxisVertical);
    QTest::newRow("unknown") << "Diagonal" << int(GlobeAxisHorizontal);
}

void TestGenerateAction::globeAxisText()
{
    QFETCH(QString, text);
    QFETCH(int, axis);
    QCOMPARE(int(GenerateAction::globeAxisFromText(text)), axis);
}

void TestGenerateAction::rejectedClicks_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString front = file(QStringLiteral("front.png"));
    const QString output = file(QStringLiteral("out.gif"));
    const QString missingImage = QStringLiteral("Missing Image");
    const QString chooseImage = QStringLiteral("Please choose a valid source image.");
    const QString conflict = QStringLiteral("Conflicting Animation Modes");
    const QString onlyOne = QStringLiteral(
        "Pulse, Oscillate, and Globe are standalone modes. Please choose only one of them.");

    // With both paths empty the image message comes first, so the source image is checked before
    // the output path.
    QTest::newRow("both paths empty")
        << ""
        << "" << QStringList { "radioSpin" } << missingImage << chooseImage;
    QTest::newRow("front names nothing")
        << file(QStringLiteral("none.png")) << output << QStringList { "radioSpin" } << missingImage
        << chooseImage;
    // Blanks alone count as no output path.
    QTest::newRow("output blank") << front << "   " << QStringList { "radioSpin" }
                                  << "Missing Output"
                                  << "Please choose an output GIF filename.";
    // Two or more standalone modes give "choose only one" even with a composite mode checked;
    // exactly one standalone with a composite gives the "cannot be combined" text.
    QTest::newRow("two standalone")
        << front << output << QStringList { "radioGlobe", "radioPulse" } << conflict << onlyOne;
    QTest::newRow("three standalone")
        << front << output << QStringList { "radioGlobe", "radioPulse", "radioOscillate" }
        << conflict << onlyOne;
    QTest::newRow("two standalone and a composite")
        << front << output << QStringList { "radioSpin", "radioOscillate", "radioPulse" }
        << conflict << onlyOne;
    QTest::newRow("standalone with composite")
        << front << output << QStringList { "radioFlipUD", "radioOscillate" } << conflict
        << "Pulse, Oscillate, and Globe cannot be combined with Spin, Yaw, or Flip.";
    QTest::newRow("no mode") << front << output << QStringList() << "No Animation Selected"
                             << "Please choose at least one animation option.";

    const QString replaces = QStringLiteral("Output Replaces Input");
    const QString chooseOther
        = QStringLiteral("The output file is the front or back image. Choose another output file.");
    // The last four rows expect the same box whether the output equals the front, the back, a link
    // to the front or a relative path to it.
    QTest::newRow("output is the front")
        << front << front << QStringList { "radioSpin" } << replaces << chooseOther;
    QTest::newRow("output is the back") << front << file(QStringLiteral("back.png"))
                                        << QStringList { "radioSpin" } << replaces << chooseOther;
    QTest::newRow("output is a link to the front")
        << front << file(QStringLiteral("front-link.gif")) << QStringList { "radioSpin" }
        << replaces << chooseOther;
    // Relative to the working directory, and asked before the modes are.
    QTest::newRow("output is the front by a relative path")
        << front << QDir::current().relativeFilePath(front)
        << QStringList { "radioGlobe", "radioPulse" } << replaces << chooseOther;
}

void TestGenerateAction::rejectedClicks()
{
    QFETCH(QString, front);
    QFETCH(QString, output);
    QFETCH(QStringList, modes);
    QFETCH(QString, title);
    QFETCH(QString, text);
    setPaths(front, output);
    // A back image in every row, which no rejected click may touch either.
    widget<QLineEdit>(QStringLiteral("editBackPath"))->setText(file(QStringLiteral("back.png")));
    checkModes(modes);
    // Snapshots of both inputs prove afterwards that a rejected click wrote nothing to them.
    const QByteArray frontBytes = TestSupport::readFile(file(QStringLiteral("front.png")));
    const QByteArray backBytes = TestSupport::readFile(file(QStringLiteral("back.png")));

    LogCapture log;
    // ImageMagick is reachable, so each warning comes from the action's own checks and not from a
    // missing tool.
    TestSupport::ScopedPath path(m_magickDir.path());
    const QList<Box> boxes = clickGenerate();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].title, title);
    QCOMPARE(boxes[0].text, text);
    // Rejections must log nothing; the joined lines are printed when they do not.
    QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join('\n')));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("out.gif"))));
    QVERIFY(TestSupport::readFile(file(QStringLiteral("front.png"))) == frontBytes);
    QVERIFY(TestSupport::readFile(file(QStringLiteral("back.png"))) == backBytes);
}

void TestGenerateAction::generatesEachMode_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<int>("frames");

    // 4 frames per second over 2.5 seconds: the pulse keeps the fraction (10 frames), the
    // others loop over whole seconds (3 seconds, 12 frames).
    QTest::newRow("spin") << QStringList { "radioSpin" } << 12;
    // Yaw and flip are composite modes and may be checked together.
    QTest::newRow("yaw and flip") << QStringList { "radioYawSpin", "radioFlipUD" } << 12;
    // 4 fps times 2.5 seconds keeps 10 frames for the pulse.
    QTest::newRow("pulse") << QStringList { "radioPulse" } << 10;
    QTest::newRow("oscillate") << QStringList { "radioOscillate" } << 12;
    QTest::newRow("globe") << QStringList { "radioGlobe" } << 12;
}

void TestGenerateAction::generatesEachMode()
{
    QFETCH(QStringList, modes);
    QFETCH(int, frames);
    const QString output = file(QStringLiteral("out.gif"));
    // Blanks around both paths: the action trims them.
    setPaths(QStringLiteral(" ") + file(QStringLiteral("front.png")) + QStringLiteral("\t"),
             QStringLiteral("  ") + output + QStringLiteral(" "));
    checkModes(modes);

    LogCapture log;
    TestSupport::ScopedPath path(m_magickDir.path());
    const QList<Box> boxes = clickGenerate();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Information);
    QCOMPARE(boxes[0].title, QStringLiteral("Done"));
    QCOMPARE(boxes[0].text, QStringLiteral("GIF created successfully."));
    const QString logged = QStringLiteral("GIF generated: ") + output;
    // The preview was already playing and the status line set when the Done box came up.
    QVERIFY(boxes[0].previewPlaying);
    QCOMPARE(boxes[0].statusLine, logged);

    // Exactly one log line, the same text as the status line.
    QCOMPARE(log.lines, QStringList { logged });
    QCOMPARE(m_window->statusBar()->currentMessage(), logged);
    QVERIFY(previewMovie() && previewMovie()->state() == QMovie::Running);
    QCOMPARE(previewMovie()->fileName(), output);

    const TestSupport::GifInfo gif = TestSupport::readGif(output);
    QVERIFY(gif.readable);
    QCOMPARE(gif.frameCount, frames);
    QCOMPARE(gif.loopCount, -1);
    QCOMPARE(gif.delaysMs, QList<int>(frames, 250)); // 100 / 4 fps = 25 hundredths
    for (const QImage &frame : gif.frames)
        QCOMPARE(frame.size(), QSize(64, 64));
    // The working directory is emptied of the generators' temporary folders after a run.
    QCOMPARE(m_workingDir.entries(), QStringList());
}

void TestGenerateAction::failedRuns_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("magickFound");
    QTest::addColumn<QString>("messageStart");

    const QString front = file(QStringLiteral("front.png"));
    const QString output = file(QStringLiteral("out.gif"));
    QTest::newRow("ImageMagick missing")
        << front << output << false << "ImageMagick not found (install imagemagick).";
    QTest::newRow("front is a folder")
        << file(QStringLiteral("folder")) << output << true << "Failed to load front image.";
    QTest::newRow("front is no image")
        << file(QStringLiteral("plain-file")) << output << true << "Failed to load front image.";
    // Only the start is fixed, because the exit code follows it in the text.
    QTest::newRow("output folder missing")
        << front << file(QStringLiteral("nowhere/out.gif")) << true << "ImageMagick failed (exit ";
    // ImageMagick takes the missing suffix for its own format, writes numbered files and exits 0.
    QTest::newRow("output without a suffix")
        << front << file(QStringLiteral("out")) << true
        << "ImageMagick did not write a GIF to: " + file(QStringLiteral("out"));
}

void TestGenerateAction::failedRuns()
{
    QFETCH(QString, front);
    QFETCH(QString, output);
    QFETCH(bool, magickFound);
    QFETCH(QString, messageStart);
    setPaths(front, output);
    checkModes({ "radioSpin" });

    QTemporaryDir emptyDir;
    LogCapture log;
    // ScopedPath sets PATH for this scope; the empty folder lives on until the test function
    // returns.
    TestSupport::ScopedPath path(magickFound ? m_magickDir.path() : emptyDir.path());
    const QList<Box> boxes = clickGenerate();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].title, QStringLiteral("Generation Failed"));
    QVERIFY2(boxes[0].text.startsWith(messageStart), qPrintable(boxes[0].text));
    // On failure nothing plays and no status line is shown while the box is open.
    QVERIFY(!boxes[0].previewPlaying);
    QVERIFY(boxes[0].statusLine.isEmpty());
    // The engine's message reaches the log unchanged, after the box.
    QCOMPARE(log.lines, QStringList { QStringLiteral("Generate failed: ") + boxes[0].text });
    // After the failure the preview label still has no movie.
    QVERIFY(!previewMovie());
}

void TestGenerateAction::globeBackImage_data()
{
    QTest::addColumn<QString>("backPath");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("failureStart");

    // An empty failureStart means only the success line is logged; a missing back image without
    // simulation is dropped quietly.
    QTest::newRow("missing back, no simulation")
        << file(QStringLiteral("none.png")) << false << QString();
    // Simulating with no back path makes the action try to save a simulated back image, which the
    // TMPDIR below fails.
    QTest::newRow("simulation that cannot be saved")
        << "" << true << "Backside simulation failed: Could not save simulated backside to: ";
}

void TestGenerateAction::globeBackImage()
{
    QFETCH(QString, backPath);
    QFETCH(bool, simulate);
    QFETCH(QString, failureStart);
    const QString output = file(QStringLiteral("out.gif"));
    setPaths(file(QStringLiteral("front.png")), output);
    widget<QLineEdit>(QStringLiteral("editBackPath"))->setText(backPath);
    checkModes({ "radioGlobe" });
    widget<QRadioButton>(QStringLiteral("radioSimBackface"))->setChecked(simulate);
    // A temporary folder below a plain file can never be made.
    const QByteArray oldTmpDir = qgetenv("TMPDIR");
    if (simulate)
        qputenv("TMPDIR", file(QStringLiteral("plain-file/tmp")).toLocal8Bit());

    QList<Box> boxes;
    QStringList logged;
    {
        LogCapture log;
        TestSupport::ScopedPath path(m_magickDir.path());
        boxes = clickGenerate();
        logged = log.lines;
    }
    qputenv("TMPDIR", oldTmpDir);
    widget<QRadioButton>(QStringLiteral("radioSimBackface"))->setChecked(false);

    // Either way the globe is made, without a back image.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Done"));
    // Twelve frames, as for the globe row in generatesEachMode, so the globe is still made after
    // the back image is lost.
    QCOMPARE(TestSupport::readGif(output).frameCount, 12);
    // When simulation fails, the failure line comes first and the success line last.
    QCOMPARE(logged.size(), failureStart.isEmpty() ? 1 : 2);
    if (!failureStart.isEmpty())
        QVERIFY2(logged.constFirst().startsWith(failureStart), qPrintable(logged.constFirst()));
    QCOMPARE(logged.constLast(), QStringLiteral("GIF generated: ") + output);
}

// Provides main, which creates the application object the widgets need and runs every private slot
// in order.
QTEST_MAIN(TestGenerateAction)
#include "tst_generateaction.moc"
