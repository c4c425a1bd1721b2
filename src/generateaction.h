#pragma once

// Qt
#include <QColor>
#include <QString>

// Local
#include "engine/globe.h"

// How the Generate action turns the form's values into generator arguments. Pure, so the
// rules can be checked without a window.
namespace GenerateAction {

// The loop length in seconds as the pulse uses it, fraction kept, never below 0.1.
double durationSeconds(double duration);

// The loop length in whole seconds, halves rounded up, at least 1.
int wholeSeconds(double duration);

// One full spin per loop of durationSeconds.
double spinDegPerSec(double durationSeconds);

// Whole flips per loop, at least 1.
int flipCycles(double value);

// Left-right turns per loop; nothing below 0.
double yawCycles(double value);

// "Black" or "White" in any case; any other text is transparent.
QColor backgroundFromText(const QString &text);

// "Vertical", else "Both", anywhere in the text and in any case; otherwise horizontal.
GlobeAxis globeAxisFromText(const QString &text);

} // namespace GenerateAction
