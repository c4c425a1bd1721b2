#pragma once

// Qt
#include <QString>

// The per-user settings store. Every access opens its own store and writes it when done,
// so nothing needs saving at exit.
namespace Settings {

// Stored under "backfaceMode" in users' settings: keep the numbers, add new modes at the end.
enum BackfaceMode {
    BackfaceOff = 0,
    BackfaceNormal = 1,
    BackfaceUpsideDown = 2,
};

// Whatever number is stored (0 when absent, not a number or outside int); values outside the
// enum are kept.
int backfaceMode();
void setBackfaceMode(int mode);

QString lastImageDir();
void setLastImageDir(const QString &dir);

QString lastOutputDir();
void setLastOutputDir(const QString &dir);

} // namespace Settings
