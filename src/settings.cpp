#include "settings.h"

// Qt
#include <QSettings>

namespace {

// The store's names and keys, in one place. The application object carries no names of its
// own, so every store is opened with them.
const QString organizationName = QStringLiteral("Vestrabel");
const QString applicationName = QStringLiteral("Quandrel");
const QString backfaceModeKey = QStringLiteral("backfaceMode");
const QString lastImageDirKey = QStringLiteral("lastImageDir");
const QString lastOutputDirKey = QStringLiteral("lastOutputDir");

} // namespace

namespace Settings {

int backfaceMode()
{
    return QSettings(organizationName, applicationName).value(backfaceModeKey, 0).toInt();
}

void setBackfaceMode(int mode)
{
    QSettings(organizationName, applicationName).setValue(backfaceModeKey, mode);
}

QString lastImageDir()
{
    return QSettings(organizationName, applicationName).value(lastImageDirKey).toString();
}

void setLastImageDir(const QString &dir)
{
    QSettings(organizationName, applicationName).setValue(lastImageDirKey, dir);
}

QString lastOutputDir()
{
    return QSettings(organizationName, applicationName).value(lastOutputDirKey).toString();
}

void setLastOutputDir(const QString &dir)
{
    QSettings(organizationName, applicationName).setValue(lastOutputDirKey, dir);
}

} // namespace Settings
