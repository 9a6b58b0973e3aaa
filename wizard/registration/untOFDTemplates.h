#pragma once
// OFD templates: the nine values of the "Настройки ОФД" page kept in an XML file (root
// "OFDParams", one child element per value, UTF-8, indented), so that a user picks the settings
// of a known OFD instead of typing them.
//
// Templates live in the folder TestZelmar/Enrolla/Templates under the shared data folder: the
// user's own (XDG_DATA_HOME), which is created when missing and where templates are saved, and
// the system's (XDG_DATA_DIRS), where an administrator may put templates for everybody.

#include <QString>
#include <QStringList>

namespace wizard {

struct TOFDTemplate {
    QString OFDServer;
    QString OFDPort;
    QString OFDName;
    QString OFDUrl;
    QString INNOFD;
    QString TaxOfficeURL;
    QString ServerKM;
    QString PortKM;
    QString SenderEmail;

    bool operator==(const TOFDTemplate &) const = default;
};

// The template folder for saving (created when missing; EFileError when it cannot be).
QString OFDTemplatesDir();
// Every "*.xml" template, the user's first over the system's of the same name, by name, with the
// one whose path holds "ЯРУС (ОФД-Я)" moved to the front.
QStringList ListOFDTemplates();

// Reads a template. A missing element leaves its value empty. A file that is not such a
// template raises EError naming the line: bad XML, another root, an unknown or repeated
// element, a port that is not a number 0..65535, a value longer than the register keeps.
TOFDTemplate ReadOFDTemplate(const QString &FileName);
TOFDTemplate ParseOFDTemplate(const QByteArray &Xml);
QByteArray OFDTemplateXml(const TOFDTemplate &Template);
// Writes whole or not at all (EFileError on failure, the old file kept).
void WriteOFDTemplate(const QString &FileName, const TOFDTemplate &Template);

} // namespace wizard
