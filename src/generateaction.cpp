/*
 * Handles the Generate button. on_btnGenerate_clicked checks the source and output paths, refuses
 * an output that resolves to the front or back image, reads the form into RunSettings and Modes,
 * and rejects forbidden mode mixes. It then runs at most one generator through MainWindow and
 * reports the outcome in a message box and the log. The GenerateAction functions are the pure
 * conversions from form values to generator arguments; the helpers in the unnamed namespace read
 * widgets or show boxes. Each warning ends the click before any generator runs.
 */
#include "generateaction.h"

// Qt
#include <QFileInfo>
#include <QMessageBox>

// Local
#include "mainwindow.h"
#include "ui_mainwindow.h"

namespace GenerateAction {

namespace {
// Floor on the loop length: at or below 0.1 s, durationSeconds gives 0.1 and wholeSeconds gives 1.
constexpr double shortestDuration = 0.1;
}

double durationSeconds(double duration)
{
    // 0 or -3 gives 0.1; 2.75 stays 2.75.
    return duration <= shortestDuration ? shortestDuration : duration;
}

int wholeSeconds(double duration)
{
    if (duration <= shortestDuration)
        return 1;
    // Adding 0.5 and truncating rounds positive values to nearest: 1.4 gives 1, 1.5 gives 2, and
    // 0.3 gives 0, which qMax lifts to 1.
    return qMax(1, int(duration + 0.5));
}

double spinDegPerSec(double durationSeconds)
{
    // Fed from durationSeconds(), the divisor is at least 0.1, so the rate stays finite; 4 s gives
    // 90 degrees per second.
    return 360.0 / durationSeconds;
}

int flipCycles(double value)
{
    // Truncates toward zero, so 2.9 gives 2, and anything below 2, negatives included, gives 1.
    return qMax(1, int(value));
}

double yawCycles(double value)
{
    // Zero, negatives and not-a-number all fail the test and give 0; fractions are kept, so 1.5
    // stays 1.5.
    return value > 0 ? value : 0.0;
}

QColor backgroundFromText(const QString &text)
{
    if (text.compare(QLatin1String("Black"), Qt::CaseInsensitive) == 0)
        return QColor(Qt::black);
    if (text.compare(QLatin1String("White"), Qt::CaseInsensitive) == 0)
        return QColor(Qt::white);
    // Any other text, an empty one included, lands here.
    return QColor(Qt::transparent);
}

GlobeAxis globeAxisFromText(const QString &text)
{
    // Tested in this order, so a text holding both words counts as vertical.
    if (text.contains(QLatin1String("Vertical"), Qt::CaseInsensitive))
        return GlobeAxisVertical;
    if (text.contains(QLatin1String("Both"), Qt::CaseInsensitive))
        return GlobeAxisTumble;
    return GlobeAxisHorizontal;
}

} // namespace GenerateAction

namespace {

// What every generator gets from the form.
struct RunSettings
{
    QString frontPath;
    QString outputPath;
    int fps;
    int sizePx;
    // Fractional loop length, at least 0.1, used by pulse and for the spin rate.
    double durationSeconds;
    // The same length rounded to whole seconds, at least 1, used by the globe, composite and
    // oscillate runs.
    int wholeSeconds;
    QColor backgroundColor;
};

// Which mode radios are checked. Spin, yaw and flip may combine; oscillate, globe and pulse must
// each run alone.
struct Modes
{
    bool spin;
    bool yaw;
    bool flip;
    bool oscillate;
    bool globe;
    bool pulse;

    bool anyComposite() const { return spin || yaw || flip; }
    // Each bool converts to 0 or 1, so a result of 2 or more means conflicting standalone modes.
    int standaloneCount() const { return int(oscillate) + int(globe) + int(pulse); }
};

// NoModeChosen is kept apart from Failed so that the click asks for a choice instead of reporting
// an error.
enum class RunOutcome { NoModeChosen, Succeeded, Failed };

// Plain text: an engine message quotes paths, which must never be read as markup.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void warn(MainWindow *window, const QString &title, const QString &text)
{
    showBox(window, QMessageBox::Warning, title, text);
}

// True when `outputPath` names the file at one of `inputs`, by any path: relative, through a
// link or straight. ImageMagick would write the animation over the picture it is made from.
bool replacesInput(const QString &outputPath, const QStringList &inputs)
{
    // The canonical path is empty for a file that does not exist yet, so a new output name never
    // matches and is allowed.
    const QString output = QFileInfo(outputPath).canonicalFilePath();
    if (output.isEmpty())
        return false;
    for (const QString &input : inputs) {
        // Empty inputs, such as an unused back path field, are skipped; each input is resolved the
        // same way, so links and relative paths compare equal.
        if (!input.isEmpty() && QFileInfo(input).canonicalFilePath() == output)
            return true;
    }
    return false;
}

RunSettings readRunSettings(const Ui::MainWindow &ui, const QString &frontPath,
                            const QString &outputPath)
{
    const double duration = ui.spinDuration->value();
    // Both duration forms come from one spinbox value: 2.5 reaches pulse as 2.5 s and the other
    // generators as 3 whole seconds.
    return { frontPath,
             outputPath,
             ui.spinFPS->value(),
             ui.spinSizePx->value(),
             GenerateAction::durationSeconds(duration),
             GenerateAction::wholeSeconds(duration),
             GenerateAction::backgroundFromText(ui.comboBackground->currentText()) };
}

Modes readModes(const Ui::MainWindow &ui)
{
    return { ui.radioSpin->isChecked(),   ui.radioYawSpin->isChecked(),
             ui.radioFlipUD->isChecked(), ui.radioOscillate->isChecked(),
             ui.radioGlobe->isChecked(),  ui.radioPulse->isChecked() };
}

// False after showing the warning for a forbidden mix.
bool modesAllowed(MainWindow *window, const Modes &modes)
{
    // Checked first, so two standalone modes plus a composite one show only this warning.
    if (modes.standaloneCount() >= 2) {
        warn(window, MainWindow::tr("Conflicting Animation Modes"),
             MainWindow::tr("Pulse, Oscillate, and Globe are standalone modes. Please choose "
                            "only one of them."));
        return false;
    }
    // One standalone mode is allowed only when spin, yaw and flip are all off.
    if (modes.standaloneCount() == 1 && modes.anyComposite()) {
        warn(window, MainWindow::tr("Conflicting Animation Modes"),
             MainWindow::tr("Pulse, Oscillate, and Globe cannot be combined with Spin, Yaw, or "
                            "Flip."));
        return false;
    }
    return true;
}

// A back image that cannot be had never stops the globe; only a wanted simulated backside
// that failed is worth a line.
QString globeBackPath(MainWindow *window, const Ui::MainWindow &ui, const QString &frontPath)
{
    // The trimmed back path may be empty; ensureBackImageForRun decides what to use, and its
    // result, empty or not, goes to the globe.
    const QString backPath = ui.editBackPath->text().trimmed();
    const bool simulate = window->simulateBacksideEnabled();
    QString backErr;
    const QString resolved = window->ensureBackImageForRun(frontPath, backPath, simulate, &backErr);
    // Logged only when simulation was wanted, nothing came back and a reason was given; other
    // empty results pass silently.
    if (simulate && resolved.isEmpty() && !backErr.isEmpty())
        window->appendLog(QStringLiteral("Backside simulation failed: %1").arg(backErr));
    return resolved;
}

bool runGlobe(MainWindow *window, const Ui::MainWindow &ui, const RunSettings &run, QString *err)
{
    const double rotations = ui.spinGlobeRotations->value();
    const double zoomPercent = ui.spinGlobeZoom->value();
    const QString backPath = globeBackPath(window, ui, run.frontPath);
    // The GlobeAxis value is handed to the window as a plain int.
    const int axis = GenerateAction::globeAxisFromText(ui.comboGlobeAxis->currentText());
    return window->generateGlobeGif(run.frontPath, backPath, run.outputPath, run.fps,
                                    run.wholeSeconds, run.sizePx, rotations, zoomPercent, axis,
                                    run.backgroundColor, err);
}

bool runPulse(MainWindow *window, const Ui::MainWindow &ui, const RunSettings &run, QString *err)
{
    return window->generatePulseGif(run.frontPath, run.outputPath, run.fps, run.durationSeconds,
                                    run.sizePx, ui.spinPulseMinScale->value(),
                                    ui.spinPulseMaxScale->value(), ui.spinPulseMinBright->value(),
                                    ui.spinPulseMaxBright->value(), run.backgroundColor, err);
}

bool runComposite(MainWindow *window, const Ui::MainWindow &ui, const RunSettings &run,
                  const Modes &modes, QString *err)
{
    const double yawCycles = GenerateAction::yawCycles(ui.spinYawMax->value());
    // The flip count is read from spinYawMax_2, while yaw turns come from spinYawMax.
    const int flipCycles = GenerateAction::flipCycles(ui.spinYawMax_2->value());
    return window->generateCompositeGif(
        run.frontPath, run.outputPath, run.fps, run.wholeSeconds, run.sizePx, modes.spin,
        GenerateAction::spinDegPerSec(run.durationSeconds), modes.yaw, yawCycles, modes.flip,
        flipCycles, run.backgroundColor, err);
}

bool runOscillate(MainWindow *window, const Ui::MainWindow &ui, const RunSettings &run,
                  QString *err)
{
    const double maxDegrees = double(ui.spinMaxDegrees->value());
    return window->generateOscillateGif(run.frontPath, run.outputPath, run.fps, run.wholeSeconds,
                                        run.sizePx, maxDegrees, run.backgroundColor, err);
}

// Exactly one generator runs; the first mode that holds decides.
RunOutcome runChosenGenerator(MainWindow *window, const Ui::MainWindow &ui, const RunSettings &run,
                              const Modes &modes, QString *err)
{
    bool ok = false;
    // Checked in the order globe, pulse, composite, oscillate. modesAllowed has already rejected
    // mixes, so from the click handler at most one branch can hold.
    if (modes.globe)
        ok = runGlobe(window, ui, run, err);
    else if (modes.pulse)
        ok = runPulse(window, ui, run, err);
    else if (modes.anyComposite())
        ok = runComposite(window, ui, run, modes, err);
    else if (modes.oscillate)
        ok = runOscillate(window, ui, run, err);
    else
        return RunOutcome::NoModeChosen;
    return ok ? RunOutcome::Succeeded : RunOutcome::Failed;
}

} // namespace

void MainWindow::on_btnGenerate_clicked()
{
    const QString frontPath = ui->editImagePath->text().trimmed();
    const QString outputPath = ui->editOutputPath->text().trimmed();
    // The source must already exist; the output only needs a name, since the run creates it.
    if (frontPath.isEmpty() || !QFileInfo::exists(frontPath)) {
        warn(this, tr("Missing Image"), tr("Please choose a valid source image."));
        return;
    }
    if (outputPath.isEmpty()) {
        warn(this, tr("Missing Output"), tr("Please choose an output GIF filename."));
        return;
    }
    // The back path is taken straight from its field, even when the chosen mode never uses it.
    if (replacesInput(outputPath, { frontPath, ui->editBackPath->text().trimmed() })) {
        warn(this, tr("Output Replaces Input"),
             tr("The output file is the front or back image. Choose another output file."));
        return;
    }
    // Form values are read only after every path check has passed; the mode check comes next, so a
    // conflicting choice never starts a run.
    const RunSettings run = readRunSettings(*ui, frontPath, outputPath);
    const Modes modes = readModes(*ui);
    if (!modesAllowed(this, modes))
        return;

    QString err;
    switch (runChosenGenerator(this, *ui, run, modes, &err)) {
    case RunOutcome::NoModeChosen:
        warn(this, tr("No Animation Selected"), tr("Please choose at least one animation option."));
        break;
    case RunOutcome::Succeeded:
        appendLog(tr("GIF generated: %1").arg(outputPath));
        // The preview is asked to show the new GIF before the modal Done box opens.
        showGifInPreview(outputPath);
        showBox(this, QMessageBox::Information, tr("Done"), tr("GIF created successfully."));
        break;
    case RunOutcome::Failed:
        showBox(this, QMessageBox::Critical, tr("Generation Failed"),
                err.isEmpty() ? tr("Unknown error.") : err);
        // Written after the modal box closes, since showBox blocks in exec until it is dismissed.
        appendLog(QStringLiteral("Generate failed: %1").arg(err));
        break;
    }
}
