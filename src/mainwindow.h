/*
 * Declares the main window, whose members are spread over several source files: preview and
 * logging, mode controls, back-face options, the image picker and the engine entry points. The
 * constructor builds the form, makes the window the preview label's event filter, sets start
 * states and connects the mode handlers last. A preview label resize reaches eventFilter, which
 * calls updatePreviewDisplay to refit from previewPixmap or the playing movie, while
 * refreshPreview and showGifInPreview replace what is shown. The ui pointer and previewPixmap are
 * the state these members share.
 */
#pragma once

// Qt
#include <QMainWindow>
#include <QPixmap>
#include <QRgb>

// Forward declarations suffice because QColor and QImage appear here only as references and return
// types.
class QColor;
class QImage;
QT_BEGIN_NAMESPACE
namespace Ui {
// The generated form class, fully defined in ui_mainwindow.h, which the source files that use it
// include.
class MainWindow;
}
QT_END_NAMESPACE

// The one window. Its members also front the engine: each generator member gathers
// what it needs and hands plain values to the functions under engine/.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Log and preview (mainwindow.cpp)
    void appendLog(const QString &text);
    void refreshPreview(const QString &path);
    void showGifInPreview(const QString &path);
    void updatePreviewDisplay();
    // Reacts only to resizes of the preview label and always hands the event on, so no event is
    // consumed here.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Mode controls (mainwindow.cpp)
    void updateAnimationUiState();

    // Back-face options (backfaceoptions.cpp)
    void setupBackfaceRadiosSimple();
    bool simulateBacksideEnabled() const;

    // Image picker (imagepicker.cpp)
    QString pickImageWithPreview(const QString &startDir);

    // Engine entry points (generators.cpp)
    QImage zoomImage(const QImage &image, double zoomPercent, const QColor &fillColor);
    QImage makeBacksideFrom(const QImage &front, bool *ok = nullptr, QString *err = nullptr);
    QString ensureBackImageForRun(const QString &frontPath, const QString &backPath, bool simulate,
                                  QString *err = nullptr);
    bool generateCompositeGif(const QString &frontPath, const QString &outputPath, int fps,
                              int wholeSeconds, int sizePx, bool spin, double spinDegPerSec,
                              bool yaw, double yawCycles, bool flip, int flipCycles,
                              const QColor &backgroundColor, QString *err = nullptr);
    bool generatePulseGif(const QString &frontPath, const QString &outputPath, int fps,
                          double durationSeconds, int sizePx, double minScale, double maxScale,
                          double minBright, double maxBright, const QColor &backgroundColor,
                          QString *err = nullptr);
    bool generateOscillateGif(const QString &frontPath, const QString &outputPath, int fps,
                              int wholeSeconds, int sizePx, double maxDegrees,
                              const QColor &backgroundColor, QString *err = nullptr);
    bool generateGlobeGif(const QString &frontPath, const QString &backPath,
                          const QString &outputPath, int fps, int wholeSeconds, int sizePx,
                          double rotations, double zoomPercent, int axis,
                          const QColor &backgroundColor, QString *err = nullptr);
    QImage renderGlobeFrame(const QImage &frontTexture, const QImage &backTexture, double angleDeg,
                            int size, const QColor &fillColor, const QColor &emptyColor, int axis);
    QRgb sampleTexture(const QImage &frontTexture, const QImage &backTexture, double lon,
                       double lat, const QColor &emptyColor);

private slots:
    // Bound by name when the form is built.
    void on_btnBrowseImage_clicked();
    void on_btnBrowseBack_clicked();
    void on_btnBrowseOutput_clicked();
    void on_btnGenerate_clicked();
    void on_editImagePath_textChanged(const QString &path);
    void connectUiActions();

private:
    void onModeRadioToggled();

    // Created in the constructor's initializer list and deleted in the destructor.
    Ui::MainWindow *ui;
    // The still at full decoded size, or null while a movie, the wordmark or the placeholder
    // shows; every refit scales from it, so repeated resizes never compound the scaling loss.
    QPixmap previewPixmap;
};
