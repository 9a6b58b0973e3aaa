#pragma once
// The questions of the fiscal storage pages that propose a file name and tell which filter was
// chosen (the archive's kind follows it), and the document range of the document list. Each
// sits behind a hook that tests replace.

#include <QString>
#include <functional>

class QWidget;

// The name chosen and the 1-based index of the filter chosen; an empty name when cancelled.
struct TSaveChoice {
    QString FileName;
    int FilterIndex = 0;
};
using TSaveAsQuestion =
    std::function<TSaveChoice(QWidget *Parent, const QString &Filter, const QString &DefaultSuffix, const QString &ProposedName)>;
// Returns the hook installed before; an empty hook restores the real dialog.
TSaveAsQuestion SetSaveAsQuestion(TSaveAsQuestion Hook);
// A save dialog with the filters (separated by ";;"), the default suffix, the proposed name and a
// prompt before overwriting.
TSaveChoice AskSaveFileAs(QWidget *Parent, const QString &Filter, const QString &DefaultSuffix, const QString &ProposedName);

// The range of documents to list, given the last document number; the answer is whether OK was
// pressed (the numbers are handed back either way).
struct TDocumentRange {
    bool Accepted = false;
    int First = 1;
    int Last = 1;
};
using TDocumentRangeQuestion = std::function<TDocumentRange(QWidget *Parent, int LastNumber)>;
TDocumentRangeQuestion SetDocumentRangeQuestion(TDocumentRangeQuestion Hook);
TDocumentRange QuerySelectFNDocumentRange(QWidget *Parent, int LastNumber);
