/*
 * Puts the file-name and range questions behind hooks. Each asking function calls its hook when
 * one is set and otherwise shows the real dialog. The setters return the hook they replace, so a
 * test can put it back.
 */
#include "testbench/pages/fiscal_storage/untFNFileQuestions.h"

#include "testbench/pages/fiscal_storage/fmuSelectFNDocumentRange.h"

#include <QFileDialog>

namespace {
TSaveAsQuestion g_saveAs;
TDocumentRangeQuestion g_range;
} // namespace

TSaveAsQuestion SetSaveAsQuestion(TSaveAsQuestion Hook)
{
    TSaveAsQuestion previous = std::move(g_saveAs);
    g_saveAs = std::move(Hook);
    return previous;
}

TSaveChoice AskSaveFileAs(QWidget *Parent, const QString &Filter, const QString &DefaultSuffix, const QString &ProposedName)
{
    if (g_saveAs)
        return g_saveAs(Parent, Filter, DefaultSuffix, ProposedName);
    QFileDialog dialog(Parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(Filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(DefaultSuffix);
    dialog.selectFile(ProposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Example: choosing B in "A (*.a);;B (*.b)" gives 2; a filter not found in the list gives 0.
    return {dialog.selectedFiles().first(), int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1};
}

TDocumentRangeQuestion SetDocumentRangeQuestion(TDocumentRangeQuestion Hook)
{
    TDocumentRangeQuestion previous = std::move(g_range);
    g_range = std::move(Hook);
    return previous;
}

TDocumentRange QuerySelectFNDocumentRange(QWidget *Parent, int LastNumber)
{
    if (g_range)
        return g_range(Parent, LastNumber);
    TfmSelectFNDocumentRange dialog(LastNumber, Parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The numbers are read after a cancel too, so callers must test Accepted.
    return {accepted, dialog.First(), dialog.Last()};
}
