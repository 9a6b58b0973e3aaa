/*
 * Builds the per-user data folder under the generic data location and creates it before returning
 * its path.
 */
#include "common/DriverTypes.h"

#include <QDir>
#include <QStandardPaths>

QString GetUserBrannockPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path = base + QStringLiteral("/Brannock/Zelmar");
    QDir().mkpath(path);
    return path;
}
