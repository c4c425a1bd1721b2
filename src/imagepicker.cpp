#include "mainwindow.h"

// Qt
#include <QAbstractItemView>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keeps the highlighted image fitted to its label. Every refit scales the full-size pixmap,
// so growing the dialog again never shows a blurred copy of a smaller one.
class AspectPreview : public QObject
{
public:
    AspectPreview(QLabel *label, QObject *parent)
        : QObject(parent)
        , label(label)
    { }
    ~AspectPreview() override = default;

    void setImage(const QImage &image)
    {
        pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
        refit();
    }

    void refit()
    {
        if (!label)
            return;
        if (pixmap.isNull()) {
            label->setPixmap(QPixmap());
            return;
        }
        label->setPixmap(
            pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (label && watched == label && event->type() == QEvent::Resize)
            refit();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *label;
    QPixmap pixmap;
};

// A single click in the dialog's views only selects; opening a folder or accepting a file
// takes a double click. Built on a Fusion style of its own: the application's style object
// must keep its one owner.
class NoSingleClickProxyStyle : public QProxyStyle
{
public:
    NoSingleClickProxyStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }
    ~NoSingleClickProxyStyle() override = default;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The style belongs to the widget it serves and goes with it.
void giveOwnNoSingleClickStyle(QWidget *widget)
{
    auto *style = new NoSingleClickProxyStyle;
    widget->setStyle(style);
    style->setParent(widget);
}

struct PreviewPane
{
    QWidget *pane;
    QLabel *image;
    QLabel *info;
};

PreviewPane buildPreviewPane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *image = new QLabel(pane);
    image->setObjectName(QStringLiteral("pickerPreviewImage"));
    image->setMinimumSize(220, 180);
    image->setAlignment(Qt::AlignCenter);
    image->setFrameShape(QFrame::StyledPanel);
    image->setScaledContents(false);
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *info = new QLabel(pane);
    info->setObjectName(QStringLiteral("pickerPreviewInfo"));
    info->setAlignment(Qt::AlignCenter);
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("color: palette(mid);"));

    layout->addWidget(image, 1);
    layout->addWidget(info, 0);
    return { pane, image, info };
}

// The non-native dialog lays itself out on a grid; the pane takes a new column on the right
// over the full height, leaving the dialog's own controls where they are.
void addPaneToDialog(QFileDialog *dialog, QWidget *pane)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    if (!grid)
        return;
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
}

void showPreviewOf(const QString &path, AspectPreview *preview, QLabel *info)
{
    if (path.isEmpty()) {
        preview->setImage(QImage());
        info->clear();
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true); // photos stored turned are shown upright
    const QImage image = reader.read();
    if (image.isNull()) {
        preview->setImage(QImage());
        info->setText(MainWindow::tr("No preview"));
        return;
    }
    preview->setImage(image);
    info->setText(QStringLiteral("%1 \u00D7 %2 \u2022 %3")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(QFileInfo(path).fileName()));
}

// Runs again after every folder entered, so a view the dialog sets up or resets later is
// covered too; each run gives each view a fresh style, kept until the dialog goes.
void tuneViews(QFileDialog *dialog)
{
    const QList<QAbstractItemView *> views = dialog->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        giveOwnNoSingleClickStyle(view);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

} // namespace

QString MainWindow::pickImageWithPreview(const QString &startDir)
{
    QFileDialog dialog(this, tr("Choose Source Image"), startDir, QString());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(
        { tr("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)"), tr("All Files (*)") });
    // Only the toolkit's own dialog has a layout that can take the pane.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    giveOwnNoSingleClickStyle(&dialog);

    const PreviewPane pane = buildPreviewPane(&dialog);
    addPaneToDialog(&dialog, pane.pane);
    auto *preview = new AspectPreview(pane.image, &dialog);
    pane.image->installEventFilter(preview);

    QFileDialog *dialogPtr = &dialog;
    QLabel *info = pane.info;
    const auto updatePickerPreview
        = [preview, info](const QString &path) { showPreviewOf(path, preview, info); };
    const auto tunePickerViews = [dialogPtr] { tuneViews(dialogPtr); };
    const auto onPickerDirectoryEntered
        = [dialogPtr, tunePickerViews] { QTimer::singleShot(0, dialogPtr, tunePickerViews); };

    connect(&dialog, &QFileDialog::currentChanged, &dialog, updatePickerPreview);
    QTimer::singleShot(0, &dialog, tunePickerViews);
    connect(&dialog, &QFileDialog::directoryEntered, &dialog, onPickerDirectoryEntered);

    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
