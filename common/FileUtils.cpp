/*
 * Reads whole files, raising a translated EFileError on open or read failure. ReadFileData decodes
 * the bytes as code page 1251.
 */
#include "common/FileUtils.h"

#include "common/CodePage.h"
#include "common/CommonTexts.h"

#include <QFile>

QByteArray ReadFileBytes(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(CommonText(CommonTexts::CannotOpenFile).arg(FileName, file.errorString()));
    QByteArray data = file.readAll();
    // readAll hands back whatever it got even after an error, so the device's error state is
    // checked on its own.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(CommonText(CommonTexts::CannotReadFile).arg(FileName, file.errorString()));
    return data;
}

QString ReadFileData(const QString &FileName)
{
    return Cp1251ToString(ReadFileBytes(FileName));
}
