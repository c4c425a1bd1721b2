#include "mainwindow.h"
#include "ui_mainwindow.h"

// Qt
#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QMovie>
#include <QStatusBar>

namespace {

const QString wordmarkResource = QStringLiteral(":/icons/plorvex.png");
// Deliberately untranslated, unlike the form's own initial "Preview".
const QString previewPlaceholder = QStringLiteral("Preview");
constexpr int logMessageTimeoutMs = 5000;
// Small enough that a scaled still never holds the window at its size; replaces the form's
// 256 x 256 and its stretch factors.
constexpr QSize previewMinimumSize(240, 180);
constexpr QSize previewMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

void setEnabledIfPresent(QWidget *widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

bool isChecked(const QAbstractButton *button)
{
    return button && button->isChecked();
}

// The area inside the label's frame and margins, which is what a still or movie is fitted to.
QSize previewTargetSize(const QLabel *label)
{
    return label->contentsRect().size();
}

bool isUsableTarget(const QSize &target)
{
    return target.width() > 1 && target.height() > 1;
}

void applyPreviewSizeLimits(QLabel *label)
{
    label->setMinimumSize(previewMinimumSize);
    label->setMaximumSize(previewMaximumSize);
    label->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void applyPreviewDisplaySettings(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    // Scaling is ours (from the full-size still) or the movie's, never the label's.
    label->setScaledContents(false);
    applyPreviewSizeLimits(label);
}

void showPlaceholder(QLabel *label)
{
    label->clear();
    label->setText(previewPlaceholder);
}

void showWordmarkOrPlaceholder(QLabel *label)
{
    const QPixmap wordmark(wordmarkResource);
    if (wordmark.isNull()) {
        label->setText(previewPlaceholder);
        label->setAlignment(Qt::AlignCenter);
    } else {
        label->setPixmap(wordmark);
        label->setAlignment(Qt::AlignCenter);
        label->setScaledContents(false);
    }
    applyPreviewSizeLimits(label);
}

// The replaced movie may be the one whose frame handler is running, so it is only stopped and
// detached here; the event loop deletes it.
void discardMovie(QLabel *label)
{
    QMovie *movie = label->movie();
    if (!movie)
        return;
    movie->stop();
    label->setMovie(nullptr);
    movie->deleteLater();
}

// Once a scaled size is set the player delivers its frames at that size. Fitting from such a
// frame loses up to a pixel of aspect ratio to rounding at every refit, and a few window drags
// flatten the movie visibly; so the first frame's size, seen before any scaling, is kept on the
// movie and every later fit starts from it.
const char *const naturalSizeProperty = "plorvexNaturalSize";

QSize movieSourceSize(QMovie *movie)
{
    const QVariant natural = movie->property(naturalSizeProperty);
    if (natural.isValid())
        return natural.toSize();
    QSize source = movie->currentPixmap().size();
    if (source.isEmpty())
        source = movie->frameRect().size();
    if (source.isEmpty())
        return {};
    if (!movie->scaledSize().isValid())
        movie->setProperty(naturalSizeProperty, source);
    return source;
}

// Asks the player for frames that fit `target`; a movie with no frame size yet plays as it is.
void fitMovie(QMovie *movie, const QSize &target)
{
    const QSize source = movieSourceSize(movie);
    if (!source.isEmpty())
        movie->setScaledSize(source.scaled(target, Qt::KeepAspectRatio));
}

void makeIndependentToggles(QObject *owner, std::initializer_list<QRadioButton *> radios)
{
    auto *modeButtonGroup = new QButtonGroup(owner);
    modeButtonGroup->setExclusive(false);
    for (QRadioButton *radio : radios) {
        if (!radio)
            continue;
        modeButtonGroup->addButton(radio);
        radio->setAutoExclusive(false);
    }
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    if (ui->lblPreview)
        ui->lblPreview->installEventFilter(this);
    // Every handler is connected only after its widget holds its start state, so building the
    // window writes no setting, logs nothing and applies the enable rules once.
    setupBackfaceRadiosSimple();
    if (ui->lblPreview)
        showWordmarkOrPlaceholder(ui->lblPreview);
    makeIndependentToggles(this,
                           { ui->radioSpin, ui->radioOscillate, ui->radioYawSpin, ui->radioFlipUD,
                             ui->radioGlobe, ui->radioPulse });
    connectUiActions();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::connectUiActions()
{
    const std::initializer_list<QRadioButton *> modeRadios = {
        ui->radioSpin,      ui->radioYawSpin, ui->radioFlipUD,
        ui->radioOscillate, ui->radioGlobe,   ui->radioPulse,
    };
    for (QRadioButton *radio : modeRadios) {
        if (radio)
            connect(radio, &QAbstractButton::toggled, this, &MainWindow::onModeRadioToggled);
    }
    updateAnimationUiState();
}

void MainWindow::onModeRadioToggled()
{
    updateAnimationUiState();
}

// Keeps the composite modes (spin, yaw, flip) and the standalone modes (oscillate, globe,
// pulse) apart. It only enables and disables: a checked radio stays checked and enabled.
void MainWindow::updateAnimationUiState()
{
    const bool spin = isChecked(ui->radioSpin);
    const bool yaw = isChecked(ui->radioYawSpin);
    const bool flip = isChecked(ui->radioFlipUD);
    const bool oscillate = isChecked(ui->radioOscillate);
    const bool globe = isChecked(ui->radioGlobe);
    const bool pulse = isChecked(ui->radioPulse);
    const bool composite = spin || yaw || flip;
    const bool standalone = oscillate || globe || pulse;

    setEnabledIfPresent(ui->radioSpin, !standalone || spin);
    setEnabledIfPresent(ui->radioYawSpin, !standalone || yaw);
    setEnabledIfPresent(ui->radioFlipUD, !standalone || flip);
    setEnabledIfPresent(ui->radioOscillate, !composite || oscillate);
    setEnabledIfPresent(ui->radioGlobe, !composite || globe);
    setEnabledIfPresent(ui->radioPulse, !composite || pulse);

    setEnabledIfPresent(ui->spinYawMax, yaw && !standalone);
    setEnabledIfPresent(ui->spinYawMax_2, flip && !standalone);
    setEnabledIfPresent(ui->spinMaxDegrees, oscillate && !composite);
    setEnabledIfPresent(ui->spinGlobeRotations, globe && !composite);
    setEnabledIfPresent(ui->spinGlobeZoom, globe && !composite);
    setEnabledIfPresent(ui->comboGlobeAxis, globe && !composite);
    setEnabledIfPresent(ui->spinPulseMinScale, pulse && !composite);
    setEnabledIfPresent(ui->spinPulseMaxScale, pulse && !composite);
    setEnabledIfPresent(ui->spinPulseMinBright, pulse && !composite);
    setEnabledIfPresent(ui->spinPulseMaxBright, pulse && !composite);
}

void MainWindow::appendLog(const QString &text)
{
    statusBar()->showMessage(text, logMessageTimeoutMs);
    qDebug().noquote().nospace() << "[Plorvex] " << text;
}

void MainWindow::refreshPreview(const QString &path)
{
    QLabel *label = ui->lblPreview;
    if (!label)
        return;
    discardMovie(label);
    // A folder or a file that is no image exists but does not decode: the pixmap stays null.
    previewPixmap = (!path.isEmpty() && QFileInfo::exists(path)) ? QPixmap(path) : QPixmap();
    applyPreviewDisplaySettings(label);
    if (previewPixmap.isNull()) {
        showPlaceholder(label);
        return;
    }
    const QSize target = previewTargetSize(label);
    if (isUsableTarget(target))
        label->setPixmap(
            previewPixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->setPixmap(previewPixmap);
}

void MainWindow::showGifInPreview(const QString &path)
{
    QLabel *label = ui->lblPreview;
    if (!label || path.isEmpty() || !QFileInfo::exists(path))
        return;
    discardMovie(label);
    previewPixmap = QPixmap();

    auto *movie = new QMovie(path, QByteArray(), label);
    if (!movie->isValid()) {
        delete movie;
        showPlaceholder(label);
        return;
    }
    label->clear();
    applyPreviewDisplaySettings(label);
    label->setMovie(movie);

    // Holds the movie it was made for, not the label's current one: it runs only from that
    // movie's own signal or from this call, so the movie is alive whenever it runs.
    const auto rescaleMovie = [this, movie] {
        QLabel *previewLabel = ui->lblPreview;
        if (!previewLabel)
            return;
        const QSize target = previewTargetSize(previewLabel);
        if (isUsableTarget(target))
            fitMovie(movie, target);
    };
    const auto onMovieFrameChanged = [rescaleMovie](int) { rescaleMovie(); };
    connect(movie, &QMovie::frameChanged, label, onMovieFrameChanged);
    movie->start();
    rescaleMovie();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lblPreview && event->type() == QEvent::Resize)
        updatePreviewDisplay();
    return QMainWindow::eventFilter(watched, event);
}

// Refits from what is already decoded: the full-size still, or the movie's first frame size.
void MainWindow::updatePreviewDisplay()
{
    QLabel *label = ui->lblPreview;
    if (!label)
        return;
    const QSize target = previewTargetSize(label);
    if (!isUsableTarget(target))
        return;
    if (QMovie *movie = label->movie()) {
        fitMovie(movie, target);
        return;
    }
    // The wordmark and the placeholder are never stored in previewPixmap and keep their size.
    if (previewPixmap.isNull())
        return;
    label->setPixmap(previewPixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
