#pragma once
// The texts of C++ sources as the message catalogues see them: every string literal, with the
// marker calls it is the first argument of (N_("..."), GetRes(N_("...")), FIXED_("...")).
// Comments, character literals and numbers are skipped; adjacent literals are joined as the
// compiler joins them; escapes are resolved, so a text compares with a catalogue's msgid.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

struct SourceText {
    int line = 0;          // where the (first) literal starts, 1-based
    QByteArray text;       // the bytes of the literal(s), UTF-8 as written
    QStringList markers;   // outermost first: {"GetRes", "N_"}; empty when not a marker argument
};

// markerNames: the identifiers that mark a text when a literal is their first argument.
std::vector<SourceText> ScanSourceTexts(const QByteArray &source, const QStringList &markerNames);

// True when the bytes hold a Cyrillic letter (a built-in Russian text).
bool HasCyrillic(const QByteArray &utf8);

// A compiled message catalogue (.mo): msgid -> msgstr, both as UTF-8 bytes. Empty when the file
// cannot be read or is not a catalogue (*error says why).
QHash<QByteArray, QByteArray> ReadMoFile(const QString &fileName, QString *error);
