#include "common/VersionInfo.h"

#include <QCoreApplication>

// The build passes the project version in four parts; a build without them has none.
#if defined(TARVEL_VERSION_MAJOR) && defined(TARVEL_VERSION_MINOR) && defined(TARVEL_VERSION_PATCH) \
    && defined(TARVEL_VERSION_TWEAK)
#define TARVEL_HAS_VERSION 1
#else
#define TARVEL_HAS_VERSION 0
#endif

QString GetFileVersionInfoStr()
{
#if TARVEL_HAS_VERSION
    return QString::asprintf("%d.%d.%d.%d", TARVEL_VERSION_MAJOR, TARVEL_VERSION_MINOR, TARVEL_VERSION_PATCH,
                             TARVEL_VERSION_TWEAK);
#else
    return QStringLiteral("0.0.0.0");
#endif
}

QString GetModuleVersion() { return GetFileVersionInfoStr(); }

QString GetModFileName() { return QCoreApplication::applicationFilePath(); }
