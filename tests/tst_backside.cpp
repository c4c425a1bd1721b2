// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// std
#include <memory>

// Local
#include "engine/backside.h"
#include "testsupport.h"

namespace {

// This is the file name the simulation writes. simulatedPath joins it to the isolated temporary
// folder, so each test can check exactly that location.
const QString SimulatedName = QStringLiteral("plorvex_back_sim.png");

// Reads the raw 32-bit word at (x, y) with no conversion. For a premultiplied image this gives the
// stored premultiplied values, whereas QImage::pixel would convert them back to straight colour.
QRgb premultipliedPixel(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// Front 2x1: white, red. Its backside, mirrored and shaded: red (205, 9, 9), white 229.
QImage whiteRedFront()
{
    // Format_RGB32 gives a front with no alpha, so the expected backside pixels are opaque.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    return image;
}

bool holdsWhiteRedBackside(const QString &path)
{
    // The file counts as the simulated backside only if it is 2x1 with the columns swapped and
    // shaded. The left pixel comes from the front's red and the right from its white.
    const QImage image(path);
    return image.size() == QSize(2, 1) && image.pixel(0, 0) == qRgb(205, 9, 9)
        && image.pixel(1, 0) == qRgb(229, 229, 229);
}

// Sets TMPDIR for one scope.
class ScopedTmpDir
{
public:
    // Remembers the TMPDIR value read at construction and points TMPDIR at dir; the destructor
    // writes the remembered value back.
    explicit ScopedTmpDir(const QString &dir)
        : m_old(qgetenv("TMPDIR"))
    {
        // encodeName converts the path to the local 8-bit file name encoding that the environment
        // expects.
        qputenv("TMPDIR", QFile::encodeName(dir));
    }
    ~ScopedTmpDir() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

} // namespace

class TestBackside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void colourStep_data();
    void colourStep();
    void mirrorsColumnsKeepsRows();
    void nullFront();
    void resolveBackImage_data();
    void resolveBackImage();
    void replacesWhatStandsAtTheName_data();
    void replacesWhatStandsAtTheName();
    void folderAtTheNameFailsCleanly();
    void missingTemporaryFolderKeepsWorkingDirClean();

private:
    QString filePath(const QString &name) const { return m_files.filePath(name); }
    // Built from the isolated user data's temporary folder, so the path depends on m_user being
    // created in initTestCase first.
    QString simulatedPath() const { return QDir(m_user->tempDir()).filePath(SimulatedName); }

    std::unique_ptr<TestSupport::IsolatedUserData> m_user;
    QTemporaryDir m_files;
};

void TestBackside::initTestCase()
{
    // The isolated user data lasts for the whole run, and every simulatedPath call below depends
    // on its tempDir.
    m_user = std::make_unique<TestSupport::IsolatedUserData>();
    QVERIFY(m_files.isValid());
    // The front and the back are the same 2x1 image. Telling them apart therefore relies on the
    // path returned, not on their pixels.
    QVERIFY(whiteRedFront().save(filePath(QStringLiteral("front.png"))));
    QVERIFY(whiteRedFront().save(filePath(QStringLiteral("back.png"))));
    // notes.txt exists but cannot be decoded as an image. The folder exists but is not a file.
    // Both are used to reach failure paths.
    QVERIFY(TestSupport::writeFile(filePath(QStringLiteral("notes.txt")), "not an image\n"));
    QVERIFY(QDir(m_files.path()).mkdir(QStringLiteral("folder")));
}

void TestBackside::init()
{
    // Each test starts with an empty temporary location.
    QDir tmp(m_user->tempDir());
    // The folder is deleted and created again, so a simulated file left by one test cannot satisfy
    // or break the next one.
    QVERIFY(tmp.removeRecursively());
    QVERIFY(QDir().mkpath(m_user->tempDir()));
}

void TestBackside::colourStep_data()
{
    QTest::addColumn<int>("format");
    // source is written straight into the scan line, so for Format_ARGB32 it is a straight colour
    // and for Format_ARGB32_Premultiplied it is already premultiplied.
    QTest::addColumn<uint>("source"); // as stored in that format
    QTest::addColumn<uint>("expected"); // premultiplied

    const auto row = [](const char *name, QImage::Format format, QRgb source, QRgb expected) {
        QTest::newRow(name) << int(format) << uint(source) << uint(expected);
    };
    // Each pure colour keeps its main channel highest and leaks a little into the others. For
    // example, red 255,0,0 becomes 205,9,9, and white without alpha becomes 229 in every channel.
    row("white without alpha", QImage::Format_RGB32, qRgb(255, 255, 255), qRgb(229, 229, 229));
    row("red", QImage::Format_ARGB32, qRgb(255, 0, 0), qRgb(205, 9, 9));
    row("green", QImage::Format_ARGB32, qRgb(0, 255, 0), qRgb(19, 215, 19));
    row("blue", QImage::Format_ARGB32, qRgb(0, 0, 255), qRgb(3, 3, 198));
    // The weighted sum falls just short of 128, so gray is 127.
    row("grey", QImage::Format_ARGB32, qRgb(128, 128, 128), qRgb(114, 114, 114));
    row("black", QImage::Format_ARGB32, qRgb(0, 0, 0), qRgb(0, 0, 0));
    // A fully transparent pixel stays all zero; alpha is never raised.
    row("transparent", QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0));
    // Premultiplied half red is stored as 128,0,0 at alpha 128. The result keeps alpha 128 and is
    // compared in the same premultiplied form.
    row("half red premultiplied", QImage::Format_ARGB32_Premultiplied, qRgba(128, 0, 0, 128),
        qRgba(102, 4, 4, 128));
    // Straight input is premultiplied first: the step works on the stored premultiplied values.
    row("half red straight", QImage::Format_ARGB32, qRgba(255, 0, 0, 128), qRgba(102, 4, 4, 128));
}

void TestBackside::colourStep()
{
    QFETCH(int, format);
    QFETCH(uint, source);
    QFETCH(uint, expected);

    QImage front(1, 1, QImage::Format(format));
    // The raw word is written directly to skip setPixel's format conversion, so the pixel holds
    // exactly the value in the source column.
    reinterpret_cast<QRgb *>(front.scanLine(0))[0] = source;
    const QImage back = Backside::makeBacksideFrom(front);
    // The backside is always premultiplied ARGB, whatever the front's format.
    QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
    // Comparing hex strings makes a failure print readable channel values instead of two decimal
    // numbers.
    QCOMPARE(QString::number(premultipliedPixel(back, 0, 0), 16), QString::number(expected, 16));
}

void TestBackside::mirrorsColumnsKeepsRows()
{
    QImage front(2, 2, QImage::Format_RGB32);
    front.setPixel(0, 0, qRgb(255, 255, 255));
    front.setPixel(1, 0, qRgb(255, 0, 0));
    front.setPixel(0, 1, qRgb(0, 0, 255));
    front.setPixel(1, 1, qRgb(0, 0, 0));

    bool ok = false;
    // err starts as "untouched" to show that a successful call leaves the error text alone.
    QString err = QStringLiteral("untouched");
    const QImage back = Backside::makeBacksideFrom(front, &ok, &err);
    QVERIFY(ok);
    QCOMPARE(err, QStringLiteral("untouched"));
    QCOMPARE(back.size(), QSize(2, 2));
    // Columns are mirrored and rows stay in place. The top row becomes shaded red then shaded
    // white. The bottom row's black moves left, and its blue moves right as 3,3,198.
    QCOMPARE(premultipliedPixel(back, 0, 0), qRgb(205, 9, 9));
    QCOMPARE(premultipliedPixel(back, 1, 0), qRgb(229, 229, 229));
    QCOMPARE(premultipliedPixel(back, 0, 1), qRgb(0, 0, 0));
    QCOMPARE(premultipliedPixel(back, 1, 1), qRgb(3, 3, 198));
}

void TestBackside::nullFront()
{
    bool ok = true;
    QString err;
    // A null front gives a null result, sets ok to false and writes the error text.
    QVERIFY(Backside::makeBacksideFrom(QImage(), &ok, &err).isNull());
    QVERIFY(!ok);
    QCOMPARE(err, QStringLiteral("Front image is empty."));
    // The same call without ok or err pointers must also just return a null image.
    QVERIFY(Backside::makeBacksideFrom(QImage()).isNull());
}

void TestBackside::resolveBackImage_data()
{
    QTest::addColumn<QString>("frontPath");
    QTest::addColumn<QString>("backPath");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedErr");

    const QString front = filePath(QStringLiteral("front.png"));
    const QString back = filePath(QStringLiteral("back.png"));
    const QString missing = filePath(QStringLiteral("missing.png"));
    const QString text = filePath(QStringLiteral("notes.txt"));
    const QString folder = filePath(QStringLiteral("folder"));
    const QString untouched = QStringLiteral("untouched");
    const QString noFront
        = QStringLiteral("Front image not set or missing; cannot simulate backside.");

    QTest::newRow("back image") << front << back << false << back << untouched;
    QTest::newRow("back folder") << front << folder << false << folder << untouched;
    // The trailing space is kept. It shows up in the error path before the final space of the
    // message text, so the back path is checked for existence exactly as given, with no trimming.
    QTest::newRow("missing back keeps its space")
        << front << missing + QLatin1Char(' ') << false << QString()
        << QStringLiteral("Back image does not exist: %1 ").arg(missing);
    // A back path of only spaces means no back image. The result is empty and err is left
    // unchanged, which is not treated as a failure.
    QTest::newRow("blank back") << front << QStringLiteral("   ") << false << QString()
                                << untouched;
    // With simulation on, the back path is ignored and the function returns the file it wrote in
    // the temporary folder.
    QTest::newRow("simulation ignores back image")
        << front << back << true << simulatedPath() << untouched;
    // A front of only spaces and a missing front both give the same no-front message, and neither
    // writes a file.
    QTest::newRow("simulation without front")
        << QStringLiteral("  ") << back << true << QString() << noFront;
    QTest::newRow("simulation with missing front")
        << missing << QString() << true << QString() << noFront;
    // A front that exists but does not decode gets the error from makeBacksideFrom, not the
    // no-front message.
    QTest::newRow("simulation with text front")
        << text << QString() << true << QString() << QStringLiteral("Front image is empty.");
}

void TestBackside::resolveBackImage()
{
    QFETCH(QString, frontPath);
    QFETCH(QString, backPath);
    QFETCH(bool, simulate);
    QFETCH(QString, expected);
    QFETCH(QString, expectedErr);

    QString err = QStringLiteral("untouched");
    QCOMPARE(Backside::ensureBackImageForRun(frontPath, backPath, simulate, &err), expected);
    QCOMPARE(err, expectedErr);
    // Only the row that returns simulatedPath may leave a file there. Every other row must leave
    // that location empty, which the cleanup in init makes possible to check.
    if (expected == simulatedPath())
        QVERIFY(holdsWhiteRedBackside(expected));
    else
        QVERIFY(!QFileInfo::exists(simulatedPath()));
}

void TestBackside::replacesWhatStandsAtTheName_data()
{
    QTest::addColumn<QString>("standing"); // what is at the file's name before the run

    QTest::newRow("nothing") << QString();
    QTest::newRow("older file") << QStringLiteral("file");
    QTest::newRow("link to another file") << QStringLiteral("link");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
}

void TestBackside::replacesWhatStandsAtTheName()
{
    QFETCH(QString, standing);

    // Each row has its own victim file, because the fixture folder persists across rows while the
    // temporary folder is emptied.
    const QString victim = filePath(QStringLiteral("victim-%1.txt").arg(standing));
    // Any victim left from an earlier run is removed, so the link and dangling rows start from a
    // known state.
    QFile::remove(victim);
    if (standing == QLatin1String("file"))
        QVERIFY(TestSupport::writeFile(simulatedPath(), "older run"));
    if (standing == QLatin1String("link")) {
        QVERIFY(TestSupport::writeFile(victim, "keep me"));
        // Creates a symbolic link at the simulated name that points at victim, which holds text
        // that must survive the run.
        QVERIFY(QFile::link(victim, simulatedPath()));
    }
    if (standing == QLatin1String("dangling"))
        QVERIFY(QFile::link(victim, simulatedPath()));

    const QString front = filePath(QStringLiteral("front.png"));
    QCOMPARE(Backside::ensureBackImageForRun(front, QString(), true), simulatedPath());
    const QFileInfo written(simulatedPath());
    // What ends up at the name must be a regular file, not the link, so an old link was replaced
    // rather than followed.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QVERIFY(holdsWhiteRedBackside(simulatedPath()));

    // Nothing was written through a link.
    if (standing == QLatin1String("link")) {
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The link's target still holds its own text, so the image was not written through the
        // link.
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }
    if (standing == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(victim));
    // No temporary file is left beside it.
    QCOMPARE(
        QDir(m_user->tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { SimulatedName });
}

void TestBackside::folderAtTheNameFailsCleanly()
{
    // A folder at the simulated name makes saving fail; the folder must still be there afterwards.
    QVERIFY(QDir(m_user->tempDir()).mkdir(SimulatedName));
    QString err;
    const QString front = filePath(QStringLiteral("front.png"));
    QCOMPARE(Backside::ensureBackImageForRun(front, QString(), true, &err), QString());
    // The error text ends with the full path that could not be written.
    QCOMPARE(err, QStringLiteral("Could not save simulated backside to: %1").arg(simulatedPath()));
    QCOMPARE(
        QDir(m_user->tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { SimulatedName });
}

void TestBackside::missingTemporaryFolderKeepsWorkingDirClean()
{
    // This path lies inside the temporary folder but has not been created, so TMPDIR points at a
    // folder that does not exist.
    const QString missingTmp = QDir(m_user->tempDir()).filePath(QStringLiteral("not/yet"));
    ScopedTmpDir tmp(missingTmp);
    TestSupport::ScopedWorkingDir workingDir;
    QString err;
    const QString front = filePath(QStringLiteral("front.png"));
    QCOMPARE(Backside::ensureBackImageForRun(front, QString(), true, &err), QString());
    // Only the start of the message is checked, since the path at the end comes from how the
    // temporary location is resolved.
    QVERIFY(err.startsWith(QStringLiteral("Could not save simulated backside to: ")));
    // The working directory must stay empty, so the failed save did not fall back to writing
    // there.
    QCOMPARE(workingDir.entries(), QStringList());
}

// Only image work is done, so the test runs without a widget application.
QTEST_GUILESS_MAIN(TestBackside)
#include "tst_backside.moc"
