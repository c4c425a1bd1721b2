#include "pathactions.h"

// Qt
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

// Local
#include "mainwindow.h"
#include "settings.h"
#include "ui_mainwindow.h"

namespace PathActions {

QString outputNameFor(const QString &imagePath)
{
    const QFileInfo info(imagePath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral("_anim.gif");
}

QString withGifSuffix(const QString &path)
{
    const QString suffix = QStringLiteral(".gif");
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

} // namespace PathActions

namespace {

// Where a dialog opens when nothing remembered applies.
QString fallbackFolder(const QString &remembered)
{
    if (!remembered.isEmpty())
        return remembered;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

// A typed folder or missing path is handed on as typed: the dialog decides where it opens.
QString frontImageStartFolder(const QString &frontText)
{
    if (frontText.isEmpty())
        return fallbackFolder(Settings::lastImageDir());
    const QFileInfo info(frontText);
    return info.isFile() ? info.absolutePath() : frontText;
}

// The entry itself when it is a folder, else the folder that holds it, existing or not.
QString folderOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QString backImageStartFolder(const QString &backText, const QString &frontText)
{
    if (!backText.isEmpty())
        return folderOf(backText);
    if (!frontText.isEmpty())
        return folderOf(frontText);
    return QString();
}

QString outputStartFolder(const QString &frontText)
{
    if (!frontText.isEmpty() && QFileInfo::exists(frontText))
        return QFileInfo(frontText).absolutePath();
    return fallbackFolder(Settings::lastOutputDir());
}

QString suggestedOutputPath(const QString &outputText, const QString &frontText)
{
    if (!outputText.isEmpty())
        return outputText;
    const QString name = frontText.isEmpty()
        ? QStringLiteral("animation.gif")
        : QFileInfo(frontText).completeBaseName() + QStringLiteral("_anim.gif");
    return QDir(outputStartFolder(frontText)).filePath(name);
}

} // namespace

// Typed text is taken as it stands, blanks included: only an exact file name proposes an
// output and shows a still.
void MainWindow::on_editImagePath_textChanged(const QString &path)
{
    if (ui->editOutputPath->text().trimmed().isEmpty() && QFileInfo(path).isFile())
        ui->editOutputPath->setText(PathActions::outputNameFor(path));
    refreshPreview(path);
}

void MainWindow::on_btnBrowseImage_clicked()
{
    const QString startDir = frontImageStartFolder(ui->editImagePath->text().trimmed());
    const QString chosen = pickImageWithPreview(startDir);
    if (chosen.isEmpty())
        return;
    // Choosing the same file again changes no text, so the steps below do not rely on the
    // text-change handler.
    ui->editImagePath->setText(chosen);
    if (ui->editOutputPath->text().trimmed().isEmpty())
        ui->editOutputPath->setText(PathActions::outputNameFor(chosen));
    refreshPreview(chosen);
    Settings::setLastImageDir(QFileInfo(chosen).absolutePath());
}

void MainWindow::on_btnBrowseBack_clicked()
{
    const QString chosen = pickImageWithPreview(backImageStartFolder(
        ui->editBackPath->text().trimmed(), ui->editImagePath->text().trimmed()));
    if (!chosen.isEmpty())
        ui->editBackPath->setText(chosen);
}

void MainWindow::on_btnBrowseOutput_clicked()
{
    const QString suggested = suggestedOutputPath(ui->editOutputPath->text().trimmed(),
                                                  ui->editImagePath->text().trimmed());
    QString chosen = QFileDialog::getSaveFileName(this, tr("Save Animated GIF As"), suggested,
                                                  QStringLiteral("GIF Image (*.gif)"));
    if (chosen.isEmpty())
        return;
    chosen = PathActions::withGifSuffix(chosen);
    const QString folder = QFileInfo(chosen).absolutePath();
    QDir().mkpath(folder); // a folder that cannot be made shows up when the GIF is written
    ui->editOutputPath->setText(chosen);
    Settings::setLastOutputDir(folder);
}
