#pragma once
// Text files the registration pages exchange with people and other systems.
//
// Lines end in CR LF and are written in code page 1251. Reading takes code page 1251 too, unless
// the file starts with a byte-order mark (UTF-8, UTF-16 little or big endian), which is honoured
// and dropped; lines may end in CR LF or LF alone.
//
// Every file is written whole or not at all: into a temporary file beside it, which replaces
// the target only once every byte is on disk. A failure leaves the old file as it was and
// raises EFileError naming the file and the system's reason.

#include "common/Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wizard {

// The text of the bytes, by their byte-order mark or in code page 1251.
QString DecodeTextFile(const QByteArray &Bytes);
// The file's lines; a last line ended by its line break is not followed by an empty one.
QStringList ReadTextLines(const QString &FileName);
// Each line in code page 1251 followed by CR LF.
QByteArray EncodeTextLines(const QStringList &Lines);
void WriteTextLines(const QString &FileName, const QStringList &Lines);
void WriteFileAtomically(const QString &FileName, const QByteArray &Data);

} // namespace wizard
