/*
 * Converts between bytes and text lines for the registration pages' files. Any byte content is
 * written all-or-nothing through QSaveFile, and both the line writer and the template writer end
 * in WriteFileAtomically.
 */
#include "wizard/registration/untTextFiles.h"

#include "common/CodePage.h"
#include "common/FileUtils.h"
#include "wizard/registration/RegTexts.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace wizard {

QString DecodeTextFile(const QByteArray &Bytes)
{
    struct TMark {
        QByteArrayView Bom;
        QStringDecoder::Encoding Encoding;
    };
    static const TMark kMarks[] = {
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringDecoder::Utf8},
        {QByteArrayView("\xFF\xFE", 2), QStringDecoder::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), QStringDecoder::Utf16BE},
    };
    // The three-byte UTF-8 mark is tested first; the mark itself is cut off before decoding.
    for (const TMark &mark : kMarks) {
        if (!Bytes.startsWith(mark.Bom))
            continue;
        QStringDecoder decoder(mark.Encoding, QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(Bytes).sliced(mark.Bom.size()));
    }
    return Cp1251ToString(Bytes);
}

QStringList ReadTextLines(const QString &FileName)
{
    const QString text = DecodeTextFile(ReadFileBytes(FileName));
    // For example, "a\r\nb\r\n" splits into "a\r", "b\r" and ""; the trailing empty piece is
    // dropped and the CRs chopped, giving "a" and "b". An empty file gives no lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QByteArray EncodeTextLines(const QStringList &Lines)
{
    QByteArray data;
    for (const QString &line : Lines)
        data += StringToCp1251(line) + "\r\n";
    return data;
}

void WriteTextLines(const QString &FileName, const QStringList &Lines)
{
    WriteFileAtomically(FileName, EncodeTextLines(Lines));
}

void WriteFileAtomically(const QString &FileName, const QByteArray &Data)
{
    // Unbuffered, so that a short write (a full disk) is seen here: through Qt's buffer it is
    // lost, and the truncated file would be committed as if complete.
    QSaveFile file(FileName);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // This loops because one write may take only part of the data; a zero or failed write stops
    // it, and the file is not committed.
    for (qint64 written = 0; ok && written < Data.size();) {
        const qint64 n = file.write(Data.constData() + written, Data.size() - written);
        ok = n > 0;
        written += n;
    }
    // A QSaveFile that is not committed is discarded when it goes out of scope, so the target
    // stays as it was.
    if (!ok || !file.commit())
        throw EFileError(RegRes(N_("Не удается записать файл \"%1\". %2")).arg(FileName, file.errorString()));
}

} // namespace wizard
