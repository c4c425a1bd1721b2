/*
 * Builds the application's dark look from a few fixed colours: a Fusion style name, a palette of
 * greys with white text and a blue accent, and a tooltip style sheet; apply installs all of them
 * along with the window icon.
 */
#include "appearance.h"

// Qt
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Shared by Window, AlternateBase and Button so those surfaces read as one tone; baseGrey, darker,
// backs text-entry widgets.
const QColor windowGrey(53, 53, 53);
const QColor baseGrey(35, 35, 35);
const QColor accentBlue(42, 130, 218);
const QColor disabledGrey(127, 127, 127);

} // namespace

namespace Appearance {

QString styleName()
{
    return QStringLiteral("Fusion");
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, windowGrey);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, baseGrey);
    palette.setColor(QPalette::AlternateBase, windowGrey);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, windowGrey);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, accentBlue);
    palette.setColor(QPalette::Highlight, accentBlue);
    // Black rather than white, so selected text stays readable on the accentBlue highlight.
    palette.setColor(QPalette::HighlightedText, Qt::black);
    // Set after the rows for all groups, so they win for the disabled group only.
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledGrey);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledGrey);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledGrey);
    return palette;
}

QString toolTipStyleSheet()
{
    return QStringLiteral(
        "QToolTip { color: #ffffff; background-color: #2a2a2a; border: 1px solid #666666; }");
}

void apply(QApplication &app)
{
    QApplication::setStyle(QStyleFactory::create(styleName()));
    QApplication::setPalette(darkPalette());
    app.setStyleSheet(toolTipStyleSheet());
    // Loaded from a Qt resource path, so the icon must be compiled into the application's
    // resources to show.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/appicon.png")));
}

} // namespace Appearance
