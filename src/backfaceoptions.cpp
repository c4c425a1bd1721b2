#include "mainwindow.h"

// Qt
#include <QPointer>
#include <QRadioButton>

// Local
#include "settings.h"

namespace {

const QString NormalRadioName = QStringLiteral("radioSimBackface");
const QString UpsideDownRadioName = QStringLiteral("radioSimBackfaceUpsideDown");

QRadioButton *findRadio(const QObject *window, const QString &name)
{
    return window->findChild<QRadioButton *>(name, Qt::FindChildrenRecursively);
}

// One radio of the pair changed. Turning it on first unchecks the other, whose own handler
// runs to its end inside setChecked and so is done with the store before this one writes.
void applyBackfaceToggle(MainWindow *window, bool on, Settings::BackfaceMode ownMode,
                         QRadioButton *other, Settings::BackfaceMode otherMode,
                         const QString &onLine)
{
    if (on && other)
        other->setChecked(false);
    const bool otherOn = other && other->isChecked();
    Settings::setBackfaceMode(on ? ownMode : otherOn ? otherMode : Settings::BackfaceOff);
    // While the other radio is on, it has said so itself.
    if (on)
        window->appendLog(onLine);
    else if (!otherOn)
        window->appendLog(MainWindow::tr("Backside mode: OFF"));
}

void onBackfaceNormalToggled(MainWindow *window, QRadioButton *upsideDownRadio, bool on)
{
    applyBackfaceToggle(window, on, Settings::BackfaceNormal, upsideDownRadio,
                        Settings::BackfaceUpsideDown, MainWindow::tr("Backside mode: Normal"));
}

void onBackfaceUpsideDownToggled(MainWindow *window, QRadioButton *normalRadio, bool on)
{
    applyBackfaceToggle(window, on, Settings::BackfaceUpsideDown, normalRadio,
                        Settings::BackfaceNormal, MainWindow::tr("Backside mode: Upside-down"));
}

} // namespace

// Restores the stored choice before any handler is connected, so start-up neither writes the
// setting nor logs. Auto-exclusivity goes first: the mode radios share the parent and are
// still auto-exclusive here, so restoring an auto-exclusive radio would uncheck Spin.
void MainWindow::setupBackfaceRadiosSimple()
{
    QRadioButton *normal = findRadio(this, NormalRadioName);
    QRadioButton *upsideDown = findRadio(this, UpsideDownRadioName);
    if (!normal && !upsideDown)
        return;
    if (normal)
        normal->setAutoExclusive(false);
    if (upsideDown)
        upsideDown->setAutoExclusive(false);

    const int stored = Settings::backfaceMode();
    if (stored == Settings::BackfaceNormal && normal)
        normal->setChecked(true);
    else if (stored == Settings::BackfaceUpsideDown && upsideDown)
        upsideDown->setChecked(true);

    if (normal) {
        connect(normal, &QAbstractButton::toggled, this,
                [this, other = QPointer<QRadioButton>(upsideDown)](bool on) {
                    onBackfaceNormalToggled(this, other, on);
                });
    }
    if (upsideDown) {
        connect(upsideDown, &QAbstractButton::toggled, this,
                [this, other = QPointer<QRadioButton>(normal)](bool on) {
                    onBackfaceUpsideDownToggled(this, other, on);
                });
    }
}

// The radios answer first; the store only when neither is checked (or the form lacks them).
bool MainWindow::simulateBacksideEnabled() const
{
    if (const QRadioButton *normal = findRadio(this, NormalRadioName);
        normal && normal->isChecked())
        return true;
    if (const QRadioButton *upsideDown = findRadio(this, UpsideDownRadioName);
        upsideDown && upsideDown->isChecked())
        return true;
    return Settings::backfaceMode() != Settings::BackfaceOff;
}
