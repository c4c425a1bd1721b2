// Qt
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QtTest>

// Local
#include "mainwindow.h"
#include "testsupport.h"

using TestSupport::ModalAnswerer;

namespace {

// Stands in for a desktop whose style opens items on a single click.
class SingleClickStyle : public QProxyStyle
{
public:
    // Wrapping a Fusion instance means every hint except single-click activation comes from one
    // fixed base style, not from whatever style the platform would pick.
    SingleClickStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Answering 1 makes item views activate an item on a single click, which
        // singleClickOnlySelects expects the picker's own views not to follow.
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Looks up the preview image by object name and returns null when the dialog has no such child.
QLabel *imageLabel(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("pickerPreviewImage"));
}

QLabel *infoLabel(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("pickerPreviewInfo"));
}

// findChild searches the whole widget tree, so this reaches the file dialog's internal list named
// "listView" wherever the dialog places it.
QListView *listView(QWidget *dialog)
{
    return dialog->findChild<QListView *>(QStringLiteral("listView"));
}

// Makes `path` the dialog's current item the way a keyboard or mouse would: through its list.
void highlight(QWidget *dialog, const QString &path)
{
    QListView *view = listView(dialog);
    // A failed QVERIFY returns from this helper only, but the failure is still recorded against
    // the running test.
    QVERIFY(view);
    // An empty path clears the current index, which is how the "no current item" row checks that
    // the pane empties.
    if (path.isEmpty()) {
        view->setCurrentIndex(QModelIndex());
        return;
    }
    auto *model = qobject_cast<QFileSystemModel *>(view->model());
    QVERIFY(model);
    // QFileSystemModel loads a folder asynchronously, so the index for a file only becomes valid
    // once the listing has arrived; QTRY_VERIFY runs the event loop until then or times out.
    QTRY_VERIFY(model->index(path).isValid());
    // Setting the view's current index goes through its selection model, so anything listening
    // sees the same change a key press or click would cause.
    view->setCurrentIndex(model->index(path));
}

// The label shows the whole image as large as fits, aspect kept.
void verifyFitted(const QLabel *label, QSize imageSize)
{
    const QSize shown = label->pixmap().size();
    // Example: a 400 × 300 image in a 300 × 300 label is expected at 300 × 225; the one-pixel
    // slack on each axis absorbs rounding in the scaling.
    const QSize expected = imageSize.scaled(label->size(), Qt::KeepAspectRatio);
    QVERIFY2(qAbs(shown.width() - expected.width()) <= 1
                 && qAbs(shown.height() - expected.height()) <= 1,
             qPrintable(QStringLiteral("shown %1x%2 in a %3x%4 label")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(label->width())
                            .arg(label->height())));
}

// Fine horizontal stripes: a copy scaled down and up again loses them.
QImage stripes(int width, int height)
{
    // Format_RGB32 has no alpha, so the saved PNG is opaque and each row is pure black or pure
    // white.
    QImage image(width, height, QImage::Format_RGB32);
    // Even rows are black and odd rows white; one-pixel stripes cannot survive being scaled
    // smaller and back, so a pixmap rebuilt from an earlier small rendering would differ from one
    // made from the full-size file.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

} // namespace

// One MainWindow and one temporary folder are shared by every test function; initTestCase fills
// the folder once, and each test opens the picker through pickImageWithPreview and acts inside the
// modal dialog from a ModalAnswerer callback.
class TestImagePicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paneFollowsCurrentItem_data();
    void paneFollowsCurrentItem();
    void quarterTurnedJpegShownUpright();
    void refitsFromFullSizeImage();
    void singleClickOnlySelects();
    void returnsChoiceAndLeavesNothingBehind_data();
    void returnsChoiceAndLeavesNothingBehind();

private:
    // Joins the name as given, so "%1 shot.png" keeps its percent sign.
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Declared before the window, so it is constructed before it and destroyed after it.
    TestSupport::IsolatedUserData m_userData;
    // QTemporaryDir removes the folder and its files when the test object is destroyed.
    QTemporaryDir m_dir;
    MainWindow m_window;
};

void TestImagePicker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // 400 × 300 is the size the info rows expect to read back.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(file(QStringLiteral("photo.png"))));
    // The same photo under a name containing "%1", so the row checks that the name reaches the
    // pane unchanged rather than being taken as an arg() placeholder.
    QVERIFY(photo.save(file(QStringLiteral("%1 shot.png"))));
    // A tall image, used where the label's height limits the fit.
    QVERIFY(stripes(120, 480).save(file(QStringLiteral("stripes.png"))));
    // A folder to preview, to start in, and to double-click into.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    // A .png whose contents are plain text, so reading it as an image fails.
    QVERIFY(TestSupport::writeFile(file(QStringLiteral("broken.png")), "not an image\n"));
    // The macro is joined with the literal at compile time; the copy keeps the JPEG's orientation
    // tag.
    QVERIFY(QFile::copy(QStringLiteral(PLORVEX_TEST_DATA_DIR "/quarter-turn.jpg"),
                        file(QStringLiteral("quarter-turn.jpg"))));
    // Shown once, so dialogs opened with the window as parent have a visible parent.
    m_window.show();
}

void TestImagePicker::paneFollowsCurrentItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("showsImage");

    // The info text is width × height, a bullet, then the file name; fromUtf8 carries the
    // non-ASCII × and •.
    QTest::newRow("image") << "photo.png" << QString::fromUtf8("400 × 300 • photo.png") << true;
    QTest::newRow("name with a placeholder")
        << "%1 shot.png" << QString::fromUtf8("400 × 300 • %1 shot.png") << true;
    QTest::newRow("folder") << "sub"
                            << "No preview" << false;
    QTest::newRow("not an image") << "broken.png"
                                  << "No preview" << false;
    // An item that goes away clears the pane rather than saying "No preview".
    QTest::newRow("no current item") << ""
                                     << "" << false;
}

void TestImagePicker::paneFollowsCurrentItem()
{
    QFETCH(QString, name);
    QFETCH(QString, info);
    QFETCH(bool, showsImage);
    // An empty name maps to a null path so highlight clears the current item instead of selecting
    // the folder itself.
    const QString path = name.isEmpty() ? QString() : file(name);

    // The callback receives the dialog the window opens; answered() must then read 1, so a dialog
    // that never appears fails the test.
    ModalAnswerer answerer([&](QWidget *dialog) {
        QVERIFY(imageLabel(dialog) && infoLabel(dialog));
        // Before anything is current, the info label is empty.
        QVERIFY(infoLabel(dialog)->text().isEmpty());
        // The photo is made current first, so every row starts from a filled pane and the change
        // to path must replace or clear it.
        highlight(dialog, file(QStringLiteral("photo.png")));
        QVERIFY(!imageLabel(dialog)->pixmap().isNull());

        highlight(dialog, path);
        QCOMPARE(infoLabel(dialog)->text(), info);
        QCOMPARE(!imageLabel(dialog)->pixmap().isNull(), showsImage);
        if (showsImage)
            verifyFitted(imageLabel(dialog), QSize(400, 300));
    });
    m_window.pickImageWithPreview(m_dir.path());
    QCOMPARE(answerer.answered(), 1);
}

void TestImagePicker::quarterTurnedJpegShownUpright()
{
    const QString path = file(QStringLiteral("quarter-turn.jpg"));
    // Stored 40 x 20, red left half and blue right half, with a "turn right" orientation tag.
    QImageReader stored(path);
    // With auto transform off, the reader reports the stored size, confirming the file holds 40 ×
    // 20 before its tag is applied.
    stored.setAutoTransform(false);
    QCOMPARE(stored.size(), QSize(40, 20));

    ModalAnswerer answerer([&](QWidget *dialog) {
        highlight(dialog, path);
        // Applying the quarter turn swaps the sides, so the pane must report 20 × 40.
        QCOMPARE(infoLabel(dialog)->text(), QString::fromUtf8("20 × 40 • quarter-turn.jpg"));
        verifyFitted(imageLabel(dialog), QSize(20, 40));
        const QImage shown = imageLabel(dialog)->pixmap().toImage();
        // Samples at the horizontal middle, a quarter and three quarters down: after a right turn
        // the left (red) half lies on top and the right (blue) half below.
        const QColor top = shown.pixelColor(shown.width() / 2, shown.height() / 4);
        const QColor bottom = shown.pixelColor(shown.width() / 2, shown.height() * 3 / 4);
        // The thresholds leave room for JPEG colour bleed near the boundary.
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    });
    m_window.pickImageWithPreview(m_dir.path());
    QCOMPARE(answerer.answered(), 1);
}

void TestImagePicker::refitsFromFullSizeImage()
{
    // The pane grows in height with the dialog, so a tall image follows every resize.
    const QSize imageSize(120, 480);
    ModalAnswerer answerer([&](QWidget *dialog) {
        QLabel *label = imageLabel(dialog);
        // At 1000 × 800 the label grows past 600 px, so the 120 × 480 image fits by height.
        dialog->resize(1000, 800);
        QTRY_VERIFY(label->height() > 600);
        highlight(dialog, file(QStringLiteral("stripes.png")));
        verifyFitted(label, imageSize);
        // The large rendering is kept to compare against after shrinking and growing back.
        const QImage large = label->pixmap().toImage();
        const int largeHeight = label->height();

        // minimumSizeHint shrinks the dialog as far as its layout allows, which must at least
        // halve the label height.
        dialog->resize(dialog->minimumSizeHint());
        QTRY_VERIFY(label->height() < largeHeight / 2);
        verifyFitted(label, imageSize);

        dialog->resize(1000, 800);
        // Back at the same dialog size, the label returns to the same height, so the pixmap must
        // match the first rendering exactly.
        QTRY_COMPARE(label->height(), largeHeight);
        verifyFitted(label, imageSize);
        // An empty difference text means the two images match; the stripes make any copy scaled
        // down and up again differ.
        const QString difference = TestSupport::imageDifference(label->pixmap().toImage(), large);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    });
    m_window.pickImageWithPreview(m_dir.path());
    QCOMPARE(answerer.answered(), 1);
}

void TestImagePicker::singleClickOnlySelects()
{
    // QApplication::setStyle takes ownership; the pointer is kept only for comparisons.
    auto *appStyle = new SingleClickStyle;
    QApplication::setStyle(appStyle);
    const QString sub = file(QStringLiteral("sub"));

    ModalAnswerer answerer([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        // QTRY_COMPARE lets events run until the list view reports 0 even though the application
        // style answers 1.
        QTRY_COMPARE(listView(dialog)->style()->styleHint(
                         QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, listView(dialog)),
                     0);
        const QList<QAbstractItemView *> views = dialog->findChildren<QAbstractItemView *>();
        QVERIFY(!views.isEmpty());
        for (QAbstractItemView *view : views) {
            // Each view must use a style other than the application's own object.
            QVERIFY(view->style() != appStyle);
            QCOMPARE(view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick,
                                              nullptr, view),
                     0);
            QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
            QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        }

        QListView *view = listView(dialog);
        highlight(dialog, sub);
        QTest::qWait(200); // the listing settles its sort order after it has loaded
        // The click point is read from the current index after the wait and checked to land on
        // "sub", so the clicks hit the folder and not a row that moved.
        const QPoint onSub = view->visualRect(view->currentIndex()).center();
        QCOMPARE(view->indexAt(onSub).data().toString(), QStringLiteral("sub"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onSub);
        QTest::qWait(50);
        // A single click only selects: the dialog stays in the starting folder.
        QCOMPARE(dialog->directory().absolutePath(), m_dir.path());

        // What a real double click delivers: press, release, double click, release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onSub);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onSub);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onSub);
        // Only the double click enters sub.
        QTRY_COMPARE(dialog->directory().absolutePath(), sub);
    });
    m_window.pickImageWithPreview(m_dir.path());
    QCOMPARE(answerer.answered(), 1);

    // The application's style was lent to no one and still works.
    QCOMPARE(QApplication::style(), appStyle);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick), 1);
    // Restores a plain Fusion style so later tests don't inherit single-click activation;
    // QApplication deletes the style it replaces.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestImagePicker::returnsChoiceAndLeavesNothingBehind_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("expected");

    QTest::newRow("accepted") << true << file(QStringLiteral("photo.png"));
    // A cancelled dialog yields a null string.
    QTest::newRow("cancelled") << false << QString();
}

void TestImagePicker::returnsChoiceAndLeavesNothingBehind()
{
    QFETCH(bool, accept);
    QFETCH(QString, expected);
    const QString startDir = file(QStringLiteral("sub"));
    // QPointer becomes null when its object is destroyed, so after the dialog closes these show
    // whether the preview label and the view's style were deleted.
    QPointer<QLabel> pane;
    QPointer<QStyle> viewStyle;

    ModalAnswerer answerer([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &m_window);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose Source Image"));
        QCOMPARE(dialog->directory().absolutePath(), startDir);
        QCOMPARE(dialog->nameFilters(),
                 QStringList({ "Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)",
                               "All Files (*)" }));
        // The image filter comes first and is the one selected.
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().constFirst());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // Qt's own dialog is needed for the preview widgets to be children that findChild can
        // reach.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        pane = imageLabel(dialog);
        // Waits until the list view carries a proxy style of its own.
        QTRY_VERIFY(qobject_cast<QProxyStyle *>(listView(dialog)->style()));
        viewStyle = listView(dialog)->style();
        if (accept) {
            // Typed as a user would: selectFile() leaves the name field alone while it has focus.
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameEdit);
            nameEdit->setText(file(QStringLiteral("photo.png")));
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
        } else {
            dialog->reject();
        }
    });
    // Accepting returns the typed path; cancelling returns an empty string.
    QCOMPARE(m_window.pickImageWithPreview(startDir), expected);
    QCOMPARE(answerer.answered(), 1);

    // No dialog and no proxy style stay behind as children of the window.
    QVERIFY(m_window.findChildren<QFileDialog *>().isEmpty());
    QVERIFY(m_window.findChildren<QProxyStyle *>().isEmpty());
    QVERIFY(pane.isNull());
    QVERIFY(viewStyle.isNull());
}

QTEST_MAIN(TestImagePicker)
#include "tst_imagepicker.moc"
