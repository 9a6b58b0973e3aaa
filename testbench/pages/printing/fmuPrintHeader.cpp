/*
 * Prints document headers: a title from the name and number fields, the cliché, the advertising
 * text and the end of a document. After the title, the through number the register assigned is
 * shown in a read-only field. The other three buttons send their command with the result ignored.
 * The end-of-document button first writes the advertising-text mode from its checkbox.
 */
#include "testbench/pages/printing/fmuPrintHeader.h"

#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untPrintPages.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

using T = TfmPrintHeader;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

const F kFields[] = {
    F::Text(&T::edtDocumentName, "edtDocumentName", N_("Заголовок:"), FIXED_("Заголовок документа")).MaxLength(4096)
        .Feeds(P::DocumentName),
    F::Int(&T::edtDocumentNumber, "edtDocumentNumber", N_("Номер документа:"), "0").Feeds(P::DocumentNumber),
    F::Output(&T::edtOpenDocumentNumber, "edtOpenDocumentNumber", N_("Сквозной номер:")),
    F::Check(&T::chkFinishDocumentMode, "chkFinishDocumentMode", N_("С рекламным текстом"), true).Feeds(P::FinishDocumentMode),
};

const B kButtons[] = {
    B("btnPrintDocumentTitle", N_("Печать заголовка")).Click(&T::btnPrintDocumentTitleClick),
    B("btnPrintCliche", N_("Печать клише")).Calls(M::PrintCliche, TResultUse::Ignore),
    B("btnPrintTrailer", N_("Печать рекламного текста")).Calls(M::PrintTrailer, TResultUse::Ignore),
    B("btnFinishDocument", N_("Конец документа")).Writes({P::FinishDocumentMode}).Calls(M::FinishDocument, TResultUse::Ignore),
};

} // namespace

TfmPrintHeader::TfmPrintHeader(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Клише"));
    SetPageLayout(this, Row({Column({FieldGrid(this, kFields), Stretch()}), ButtonColumn(this, kButtons), Stretch()}));
}

// The through number shows what the register gave the title, and nothing after a failure.
void TfmPrintHeader::btnPrintDocumentTitleClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, {P::DocumentNumber, P::DocumentName});
        // The result is not passed to Check, so a failure does not throw here; it only clears the
        // number below.
        const int rc = d.PrintDocumentTitle();
        edtOpenDocumentNumber->setText(rc == 0 ? QString::number(d.OpenDocumentNumber()) : QString());
    });
}
