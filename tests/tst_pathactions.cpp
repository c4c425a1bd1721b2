// Qt
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Local
#include "mainwindow.h"
#include "pathactions.h"
#include "settings.h"
#include "testsupport.h"

// std
#include <memory>

using TestSupport::ModalAnswerer;

namespace {

// What a file dialog showed when it opened.
struct DialogStart
{
    // Absolute path of the folder the dialog opened in, taken from QFileDialog::directory().
    QString folder;
    // Text of the dialog's name field when it opened; empty when that field is not found.
    QString fileName;
};

// Returns an empty DialogStart when the modal is not a QFileDialog, so a comparison against an
// expected folder fails cleanly instead of dereferencing null. The name is read from the child
// line edit named fileNameEdit, the same field choose() types into.
DialogStart startOf(QWidget *modal)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog)
        return {};
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return { dialog->directory().absolutePath(), nameEdit ? nameEdit->text() : QString() };
}

// Chooses `path` in whichever file dialog is open, or cancels when it is empty.
void choose(QWidget *modal, const QString &path)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    // QVERIFY in a void helper only returns from the helper; the failure is still recorded against
    // the running test function.
    QVERIFY(dialog);
    if (path.isEmpty()) {
        dialog->reject();
        return;
    }
    // Typed as a user would: selectFile() leaves the name field alone while it has focus.
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    nameEdit->setText(path);
    // The call is still virtual, so the file dialog's own accept handling runs on the typed name
    // and decides whether the dialog closes.
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
    // If the dialog is still visible, the typed path was not taken and the test stops here.
    QVERIFY(!dialog->isVisible());
}

} // namespace

// QtTest runs initTestCase once, then for each slot runs init, the slot once per row of its _data
// table, and cleanup. The temporary folders and fixture images are shared by all slots; the window
// is rebuilt for each one.
class TestPathActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outputName_data();
    void outputName();
    void gifSuffix_data();
    void gifSuffix();

    void typingProposesOutputOnce();
    void typedTextIsNotTrimmed();
    void clearingFrontShowsPlaceholder();

    void frontImageStartFolder_data();
    void frontImageStartFolder();
    void choosingFrontImage();
    void cancellingChangesNothing();
    void backImage_data();
    void backImage();

    void saveToSuggestion_data();
    void saveToSuggestion();
    void saveToResult_data();
    void saveToResult();

private:
    // Absolute path of a fixture inside the temporary folder, e.g. "pics/cat.png" becomes the
    // folder path joined with "pics/cat.png".
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Finds a line edit by object name. The name must exist in the window, because callers use the
    // result without a null check.
    QLineEdit *field(const char *name) const
    {
        return m_window->findChild<QLineEdit *>(QLatin1String(name));
    }
    void click(const char *button) const
    {
        // Clicking a browse button opens a modal dialog, so a ModalAnswerer must already be
        // installed when this runs.
        m_window->findChild<QPushButton *>(QLatin1String(button))->click();
    }
    QLabel *preview() const { return m_window->findChild<QLabel *>(QStringLiteral("lblPreview")); }

    // Declared before m_window, so it is destroyed after the window; members are destroyed in
    // reverse order.
    TestSupport::IsolatedUserData m_userData;
    // Holds the fixture images written in initTestCase; every file() path points in here.
    QTemporaryDir m_dir;
    // Serves as HOME, so the Pictures fallback folder is known and empty.
    QTemporaryDir m_home;
    // Recreated in init, so each test function starts with empty fields and the placeholder
    // preview.
    std::unique_ptr<MainWindow> m_window;
};

void TestPathActions::initTestCase()
{
    // Every later path depends on both temporary folders; if either could not be made, nothing
    // else can run.
    QVERIFY(m_dir.isValid() && m_home.isValid());
    // The dialogs fall back to the pictures folder under HOME.
    qputenv("HOME", m_home.path().toLocal8Bit());
    // Keeps configuration written under XDG rules inside the temporary home rather than the real
    // one.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toLocal8Bit());
    // The "nothing remembered" rows expect the dialogs to open in this folder, so it must exist.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Pictures")));

    // One small opaque image is saved under every fixture name. "photo" has no suffix and
    // "out/old.gif" holds PNG data despite its name.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    for (const char *name : { "photo.png", "photo", "pics/cat.png", "out/old.gif" }) {
        // QImage::save does not create folders, so "pics" and "out" are made first.
        QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(file(QLatin1String(name))).path()));
        QVERIFY(image.save(file(QLatin1String(name)), "PNG"));
    }
    // An existing folder to act as the remembered last folder in the start-folder rows.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("remembered")));
}

void TestPathActions::init()
{
    // Clears both remembered folders before the window is built, so a folder saved by an earlier
    // test function cannot change where this one's dialogs open.
    Settings::setLastImageDir(QString());
    Settings::setLastOutputDir(QString());
    m_window = std::make_unique<MainWindow>();
    m_window->show();
}

void TestPathActions::cleanup()
{
    m_window.reset();
}

void TestPathActions::outputName_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("expected");

    const QString dir = m_dir.path();
    // Only the last suffix is replaced: "photo" gains "_anim.gif", "a.b.png" keeps "a.b". ".png"
    // leaves an empty base and gives "_anim.gif". A relative path is made absolute against the
    // current folder. None of these files needs to exist.
    QTest::newRow("no dot") << dir + "/photo" << dir + "/photo_anim.gif";
    QTest::newRow("two dots") << dir + "/a.b.png" << dir + "/a.b_anim.gif";
    QTest::newRow("dot only") << dir + "/.png" << dir + "/_anim.gif";
    QTest::newRow("relative") << "pics/cat.png" << QDir::currentPath() + "/pics/cat_anim.gif";
}

void TestPathActions::outputName()
{
    QFETCH(QString, image);
    QFETCH(QString, expected);
    QCOMPARE(PathActions::outputNameFor(image), expected);
}

void TestPathActions::gifSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");

    // ".GIF" is accepted in any case and left alone. Any other suffix is kept and ".gif" is added
    // after it, so "out.png" becomes "out.png.gif". A dot in a folder name does not count.
    QTest::newRow("upper case kept") << "/x/out.GIF"
                                     << "/x/out.GIF";
    QTest::newRow("none") << "/x/out"
                          << "/x/out.gif";
    QTest::newRow("other suffix") << "/x/out.png"
                                  << "/x/out.png.gif";
    QTest::newRow("only the folder has it") << "/x.gif/out"
                                            << "/x.gif/out.gif";
}

void TestPathActions::gifSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(PathActions::withGifSuffix(chosen), expected);
}

void TestPathActions::typingProposesOutputOnce()
{
    // On the way to ".../photo.png" the text passes the folder (no proposal) and the file
    // "photo" (the proposal); what follows leaves the output alone.
    field("editImagePath")->setFocus();
    QTest::keyClicks(field("editImagePath"), file(QStringLiteral("photo.png")));
    QCOMPARE(field("editImagePath")->text(), file(QStringLiteral("photo.png")));
    // One proposal is made; later prefixes must not have cleared or replaced it.
    QCOMPARE(field("editOutputPath")->text(), file(QStringLiteral("photo_anim.gif")));
    QVERIFY(!preview()->pixmap().isNull());
}

void TestPathActions::typedTextIsNotTrimmed()
{
    // Leading blanks mean the text names no existing file, so no output is proposed and the
    // preview keeps its placeholder. The browse buttons, by contrast, trim blanks (see
    // frontImageStartFolder).
    field("editImagePath")->setText(QStringLiteral("  ") + file(QStringLiteral("photo.png")));
    QVERIFY(field("editOutputPath")->text().isEmpty());
    QVERIFY(preview()->pixmap().isNull());
    QCOMPARE(preview()->text(), QStringLiteral("Preview"));
}

void TestPathActions::clearingFrontShowsPlaceholder()
{
    field("editImagePath")->setText(file(QStringLiteral("photo.png")));
    QVERIFY(!preview()->pixmap().isNull());
    // Clearing the front field removes the preview but keeps the output already proposed.
    field("editImagePath")->clear();
    QCOMPARE(field("editOutputPath")->text(), file(QStringLiteral("photo_anim.gif")));
    QVERIFY(preview()->pixmap().isNull());
    QCOMPARE(preview()->text(), QStringLiteral("Preview"));
}

void TestPathActions::frontImageStartFolder_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("lastImageDir");
    QTest::addColumn<QString>("expected");

    // Rows: a file opens the dialog in its folder. Surrounding blanks are trimmed first. A folder
    // opens in itself. An empty field opens in the remembered lastImageDir, or in HOME/Pictures
    // when nothing is remembered.
    const QString remembered = file(QStringLiteral("remembered"));
    QTest::newRow("file") << file(QStringLiteral("pics/cat.png")) << remembered
                          << file(QStringLiteral("pics"));
    QTest::newRow("file with blanks") << " " + file(QStringLiteral("pics/cat.png")) + " "
                                      << remembered << file(QStringLiteral("pics"));
    QTest::newRow("folder") << file(QStringLiteral("out")) << remembered
                            << file(QStringLiteral("out"));
    QTest::newRow("empty, remembered") << "" << remembered << remembered;
    QTest::newRow("empty, nothing remembered") << ""
                                               << "" << m_home.filePath(QStringLiteral("Pictures"));
}

void TestPathActions::frontImageStartFolder()
{
    QFETCH(QString, front);
    QFETCH(QString, lastImageDir);
    QFETCH(QString, expected);
    Settings::setLastImageDir(lastImageDir);
    field("editImagePath")->setText(front);

    DialogStart start;
    // The callback only records where the dialog opened; it picks no file.
    ModalAnswerer answerer([&](QWidget *modal) { start = startOf(modal); });
    click("btnBrowseImage");
    // Exactly one modal dialog appeared for the one click.
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(start.folder, expected);
}

void TestPathActions::choosingFrontImage()
{
    const QString cat = file(QStringLiteral("pics/cat.png"));
    QString next = cat;
    // next is captured by reference, so each later round answers with whatever next holds at that
    // moment.
    ModalAnswerer answerer([&](QWidget *modal) { choose(modal, next); });

    click("btnBrowseImage");
    QCOMPARE(field("editImagePath")->text(), cat);
    QCOMPARE(field("editOutputPath")->text(), file(QStringLiteral("pics/cat_anim.gif")));
    // Choosing a file remembers its folder, not the file itself.
    QCOMPARE(Settings::lastImageDir(), file(QStringLiteral("pics")));
    QVERIFY(!preview()->pixmap().isNull());

    // The same file again changes no text, yet the output is proposed and the preview shown.
    field("editOutputPath")->clear();
    preview()->clear();
    Settings::setLastImageDir(QString());
    click("btnBrowseImage");
    QCOMPARE(field("editOutputPath")->text(), file(QStringLiteral("pics/cat_anim.gif")));
    QVERIFY(!preview()->pixmap().isNull());
    QCOMPARE(Settings::lastImageDir(), file(QStringLiteral("pics")));

    // An output already there stays.
    next = file(QStringLiteral("photo.png"));
    click("btnBrowseImage");
    QCOMPARE(field("editImagePath")->text(), next);
    QCOMPARE(field("editOutputPath")->text(), file(QStringLiteral("pics/cat_anim.gif")));
    // One dialog per click across all three rounds.
    QCOMPARE(answerer.answered(), 3);
}

void TestPathActions::cancellingChangesNothing()
{
    field("editImagePath")->setText(file(QStringLiteral("photo.png")));
    // Distinct values in every field and both settings, so any change made by a cancelled dialog
    // would show.
    field("editBackPath")->setText(QStringLiteral("back.png"));
    field("editOutputPath")->setText(QStringLiteral("keep.gif"));
    Settings::setLastImageDir(QStringLiteral("/a"));
    Settings::setLastOutputDir(QStringLiteral("/b"));

    // An empty path makes choose() reject each dialog.
    ModalAnswerer answerer([](QWidget *modal) { choose(modal, QString()); });
    click("btnBrowseImage");
    click("btnBrowseBack");
    click("btnBrowseOutput");
    QCOMPARE(answerer.answered(), 3);
    QCOMPARE(field("editImagePath")->text(), file(QStringLiteral("photo.png")));
    QCOMPARE(field("editBackPath")->text(), QStringLiteral("back.png"));
    QCOMPARE(field("editOutputPath")->text(), QStringLiteral("keep.gif"));
    QCOMPARE(Settings::lastImageDir(), QStringLiteral("/a"));
    QCOMPARE(Settings::lastOutputDir(), QStringLiteral("/b"));
}

void TestPathActions::backImage_data()
{
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("expected");

    // The back dialog starts from the back field. A file opens in its folder, and a leading blank
    // is trimmed. A missing file opens in its folder when that folder exists. An empty back field
    // falls back to the front image's folder.
    const QString front = file(QStringLiteral("photo.png"));
    QTest::newRow("back file") << file(QStringLiteral("pics/cat.png")) << front
                               << file(QStringLiteral("pics"));
    QTest::newRow("back folder") << " " + file(QStringLiteral("out")) << front
                                 << file(QStringLiteral("out"));
    QTest::newRow("back missing, its folder exists")
        << file(QStringLiteral("pics/none.png")) << front << file(QStringLiteral("pics"));
    QTest::newRow("only front") << "" << file(QStringLiteral("pics/cat.png"))
                                << file(QStringLiteral("pics"));
}

void TestPathActions::backImage()
{
    QFETCH(QString, back);
    QFETCH(QString, front);
    QFETCH(QString, expected);
    field("editImagePath")->setText(front);
    field("editBackPath")->setText(back);
    // The output text and preview pixmap are captured before browsing, to show afterwards that the
    // back image left them alone.
    const QString output = field("editOutputPath")->text();
    const QPixmap shown = preview()->pixmap();
    const QString chosen = file(QStringLiteral("out/old.gif"));

    DialogStart start;
    ModalAnswerer answerer([&](QWidget *modal) {
        start = startOf(modal);
        choose(modal, chosen);
    });
    click("btnBrowseBack");
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(start.folder, expected);
    // The back image only fills its field.
    QCOMPARE(field("editBackPath")->text(), chosen);
    QCOMPARE(field("editImagePath")->text(), front);
    QCOMPARE(field("editOutputPath")->text(), output);
    // Equal cache keys mean the very same pixmap is still shown, not a newly loaded copy that
    // looks alike.
    QCOMPARE(preview()->pixmap().cacheKey(), shown.cacheKey());
    // init cleared lastImageDir, and choosing a back image must not set it.
    QVERIFY(Settings::lastImageDir().isEmpty());
}

void TestPathActions::saveToSuggestion_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("lastOutputDir");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");

    const QString remembered = file(QStringLiteral("remembered"));
    const QString pictures = m_home.filePath(QStringLiteral("Pictures"));
    // With no front and no output, the name is "animation.gif" in the remembered folder, or in
    // HOME/Pictures. An existing front (blank trimmed) gives its folder and "<base>_anim.gif". A
    // missing front still gives the name, e.g. "clip.v2_anim.gif", but the remembered folder. An
    // output already set (trailing blank trimmed) gives its own folder and name.
    QTest::newRow("nothing set") << ""
                                 << "" << remembered << remembered << "animation.gif";
    QTest::newRow("nothing set or remembered") << ""
                                               << ""
                                               << "" << pictures << "animation.gif";
    QTest::newRow("front exists") << " " + file(QStringLiteral("pics/cat.png")) << "" << remembered
                                  << file(QStringLiteral("pics")) << "cat_anim.gif";
    QTest::newRow("front missing") << "/nowhere/clip.v2.png"
                                   << "" << remembered << remembered << "clip.v2_anim.gif";
    QTest::newRow("output set") << file(QStringLiteral("photo.png"))
                                << file(QStringLiteral("out/old.gif")) + " " << remembered
                                << file(QStringLiteral("out")) << "old.gif";
}

void TestPathActions::saveToSuggestion()
{
    QFETCH(QString, front);
    QFETCH(QString, output);
    QFETCH(QString, lastOutputDir);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    field("editImagePath")->setText(front);
    field("editOutputPath")->setText(output);
    Settings::setLastOutputDir(lastOutputDir);

    DialogStart start;
    QString title;
    ModalAnswerer answerer([&](QWidget *modal) {
        start = startOf(modal);
        title = modal->windowTitle();
    });
    click("btnBrowseOutput");
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(title, QStringLiteral("Save Animated GIF As"));
    QCOMPARE(start.folder, folder);
    QCOMPARE(start.fileName, fileName);
}

void TestPathActions::saveToResult_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");

    // The relative names here are joined to the fixture folder in saveToResult. "made/deeper" does
    // not exist beforehand.
    QTest::newRow("upper case suffix") << "out/new.GIF"
                                       << "out/new.GIF";
    QTest::newRow("no suffix") << "out/new"
                               << "out/new.gif";
    QTest::newRow("other suffix") << "out/new.png"
                                  << "out/new.png.gif";
    QTest::newRow("new folders") << "made/deeper/new"
                                 << "made/deeper/new.gif";
}

void TestPathActions::saveToResult()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    // A front image is set and the output cleared, so only the dialog's answer can fill the output
    // field.
    field("editImagePath")->setText(file(QStringLiteral("photo.png")));
    field("editOutputPath")->clear();

    ModalAnswerer answerer([&](QWidget *modal) { choose(modal, file(chosen)); });
    click("btnBrowseOutput");
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(field("editOutputPath")->text(), file(expected));
    // The chosen path's folder must exist afterwards, even when choosing created it, and it
    // becomes lastOutputDir.
    const QString folder = QFileInfo(file(expected)).absolutePath();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(Settings::lastOutputDir(), folder);
    // Saving touches only the output folder setting.
    QVERIFY(Settings::lastImageDir().isEmpty());
}

QTEST_MAIN(TestPathActions)
#include "tst_pathactions.moc"
