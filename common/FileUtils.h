#pragma once
// Unit FileUtils.

#include "common/Errors.h"

#include <QByteArray>
#include <QString>

// The whole file as 8-bit text (one character per byte, code page 1251; see CodePage.h); empty
// for an empty file. A file that cannot be opened or read raises EFileError with the file name
// and the system's reason.
QString ReadFileData(const QString &FileName);
// The same as raw bytes.
QByteArray ReadFileBytes(const QString &FileName);
