/*
 * Reads, writes and lists OFD templates, which are XML files whose root holds one element per
 * field of TOFDTemplate. One table, kElements, drives both directions: the writer emits its
 * entries in order, and the parser looks each child up in it to find the target field and the
 * length or port rule. ParseOFDTemplate does all the checking and stops at the first fault through
 * Refuse, naming the reader's current line. ReadOFDTemplate and WriteOFDTemplate only add file
 * access, the latter through the all-or-nothing writer. ListOFDTemplates and OFDTemplatesDir share
 * one subfolder under the data locations.
 */
#include "wizard/registration/untOFDTemplates.h"

#include "common/Errors.h"
#include "common/FileUtils.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untTextFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

namespace wizard {

namespace {

const QString kRoot = QStringLiteral("OFDParams");
const QString kSubFolder = QStringLiteral("TestZelmar/Enrolla/Templates");
const QString kPreferred = QStringLiteral(FIXED_("ЯРУС (ОФД-Я)")); // the template shown first

// The elements in file order, with the longest value the register keeps (0: a port).
struct TElement {
    const char *Name;
    QString TOFDTemplate::*Field;
    // Zero marks a port field, which IsPort checks instead of a length; a positive value is the
    // limit in characters, e.g. 12 for INNOFD.
    int MaxLength;
};
// This order is the order OFDTemplateXml writes in. The parser accepts the children in any order
// because it looks each name up here.
const TElement kElements[] = {
    {"OFDServer", &TOFDTemplate::OFDServer, 64},  {"OFDPort", &TOFDTemplate::OFDPort, 0},
    {"OFDName", &TOFDTemplate::OFDName, 256},     {"OFDUrl", &TOFDTemplate::OFDUrl, 64},
    {"INNOFD", &TOFDTemplate::INNOFD, 12},        {"TaxOfficeURL", &TOFDTemplate::TaxOfficeURL, 64},
    {"ServerKM", &TOFDTemplate::ServerKM, 64},    {"PortKM", &TOFDTemplate::PortKM, 0},
    {"SenderEmail", &TOFDTemplate::SenderEmail, 64},
};

// Linear search by exact, case-sensitive element name; it returns nullptr for a name not in
// kElements, which the parser then refuses.
const TElement *FindElement(QStringView Name)
{
    for (const TElement &e : kElements)
        if (Name == QLatin1String(e.Name))
            return &e;
    return nullptr;
}

// A port of a template: digits only, 0..65535 (0: none set).
bool IsPort(const QString &Text)
{
    // The trimmed and sign tests turn away texts such as " 80" or "+80" before the range test, so
    // only bare digits reach DecimalNumber.
    return Text == Text.trimmed() && !Text.startsWith(QLatin1Char('+')) && !Text.startsWith(QLatin1Char('-'))
           && DecimalNumber(Text, 0, 65535).has_value();
}

// Never returns: the EError carries the line and the reason, so parsing ends at the first fault
// found.
[[noreturn]] void Refuse(qint64 Line, const QString &Reason)
{
    throw EError(RegRes(N_("Ошибка в шаблоне ОФД, строка %1: %2")).arg(QString::number(Line), Reason));
}

QStringList TemplateFolders()
{
    QStringList folders;
    // standardLocations lists the writable user location before the system ones, and
    // ListOFDTemplates relies on this order as the priority.
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(base).filePath(kSubFolder);
    return folders;
}

} // namespace

QString OFDTemplatesDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = QDir(base).filePath(kSubFolder);
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(dir))
        throw EFileError(RegRes(N_("Не удалось создать папку шаблонов: %1")).arg(dir));
    return dir;
}

QStringList ListOFDTemplates()
{
    QMap<QString, QString> byName; // sorted by lower-case name
    QSet<QString> seen;
    for (const QString &folder : TemplateFolders()) {
        // Only readable regular files are listed; subfolders are left out.
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files) {
            // File names are compared case-sensitively, so a file in an earlier folder hides the
            // same name in every later folder.
            if (seen.contains(file.fileName()))
                continue;
            seen.insert(file.fileName());
            // The key starts with the lower-case name, for case-insensitive order, and ends with
            // the real name, so two names differing only in case keep separate entries. For
            // example, "B.xml" and "a.xml" become "b.xml/B.xml" and "a.xml/a.xml", and a.xml comes
            // first.
            byName.insert(file.fileName().toLower() + QLatin1Char('/') + file.fileName(), file.absoluteFilePath());
        }
    }
    QStringList result = byName.values();
    for (qsizetype i = 0; i < result.size(); ++i)
        if (result.at(i).contains(kPreferred)) {
            result.move(i, 0);
            break;
        }
    return result;
}

TOFDTemplate ParseOFDTemplate(const QByteArray &Xml)
{
    QXmlStreamReader xml(Xml);
    TOFDTemplate result;
    QSet<QString> read;
    // There is no start element at all: a reader error is reported as such, and otherwise the
    // document holds no element.
    if (!xml.readNextStartElement()) {
        if (xml.hasError())
            Refuse(xml.lineNumber(), xml.errorString());
        Refuse(xml.lineNumber(), RegRes(N_("файл не содержит шаблона")));
    }
    if (xml.name() != kRoot)
        Refuse(xml.lineNumber(), RegRes(N_("корневой элемент должен быть OFDParams")));
    // Returns false at the root's end tag or on a reader error; the error case is sorted out after
    // the loop.
    while (xml.readNextStartElement()) {
        // The line is taken here because readElementText moves the reader past the element.
        const qint64 line = xml.lineNumber();
        const QString name = xml.name().toString();
        const TElement *element = FindElement(xml.name());
        if (!element)
            Refuse(line, RegRes(N_("неизвестный элемент %1")).arg(name));
        // Duplicates are caught by name, so each element sets its field at most once.
        if (read.contains(name))
            Refuse(line, RegRes(N_("элемент %1 повторяется")).arg(name));
        read.insert(name);
        // A child element inside a value raises a reader error instead of being skipped; the loop
        // then stops, and the error is reported below.
        const QString value = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            break;
        // An empty port is allowed and stays empty; a non-empty one must pass IsPort.
        if (element->MaxLength == 0 && !value.isEmpty() && !IsPort(value))
            Refuse(line, RegRes(N_("в элементе %1 должен быть номер порта от 0 до 65535, а не \"%2\"")).arg(name, value));
        if (element->MaxLength > 0 && value.size() > element->MaxLength)
            Refuse(line, RegRes(N_("значение элемента %1 длиннее %2 знаков")).arg(name, QString::number(element->MaxLength)));
        result.*element->Field = value;
    }
    // readNext stops at the first reader error, and that error is reported below.
    if (!xml.hasError()) {
        // Nothing may follow the root but comments and blanks.
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid)
            if (xml.isStartElement())
                Refuse(xml.lineNumber(), RegRes(N_("лишний элемент %1 после OFDParams")).arg(xml.name().toString()));
    }
    // A cut-off file such as "<OFDParams><OFDName>x" gives the premature-end error and its own
    // message below; any other reader error is reported with the reader's text.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        Refuse(xml.lineNumber(), xml.errorString());
    if (xml.hasError())
        Refuse(xml.lineNumber(), RegRes(N_("файл обрывается")));
    return result;
}

TOFDTemplate ReadOFDTemplate(const QString &FileName)
{
    return ParseOFDTemplate(ReadFileBytes(FileName));
}

QByteArray OFDTemplateXml(const TOFDTemplate &Template)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    // Every element is written, empty ones too, so the file always lists all nine values.
    for (const TElement &e : kElements)
        xml.writeTextElement(QLatin1String(e.Name), Template.*e.Field);
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

void WriteOFDTemplate(const QString &FileName, const TOFDTemplate &Template)
{
    WriteFileAtomically(FileName, OFDTemplateXml(Template));
}

} // namespace wizard
