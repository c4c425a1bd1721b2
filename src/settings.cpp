#include "settings.h"

// Qt
#include <QSettings>

// std
#include <limits>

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
    // Read wide: a narrowing read would turn 4294967298 into 2.
    bool isNumber = false;
    const qlonglong stored = QSettings(organizationName, applicationName)
                                 .value(backfaceModeKey, 0)
                                 .toLongLong(&isNumber);
    if (!isNumber || stored < std::numeric_limits<int>::min()
        || stored > std::numeric_limits<int>::max())
        return BackfaceOff;
    return int(stored);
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
