#pragma once

// Qt
#include <QPalette>
#include <QString>

class QApplication;

// The application's look, set once in main before any window exists. Kept apart from main so
// the tests check the very values the program uses.
namespace Appearance {

// Name for the style factory.
QString styleName();

// The dark palette: the application's current palette with sixteen entries set on top. Roles it
// does not name stay unset and keep the style's defaults.
QPalette darkPalette();

// The whole application style sheet: it styles tooltips only, which the palette cannot, since
// the palette's tooltip colours are white on white.
QString toolTipStyleSheet();

// Style, palette, style sheet and window icon, in that order. The style comes first so that the
// palette is built on top of that style's own.
void apply(QApplication &app);

} // namespace Appearance
