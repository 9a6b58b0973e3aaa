/*
 * Finds one document in the driver's receipt database by its number, then either shows its fiscal
 * sign, date, shift, sum and text or prints it again on the register. Both buttons follow the same
 * steps inside RunOperation: clear the result fields, copy the serial number, database path and
 * document number into the driver, call the driver method through Check, and fill the results from
 * the driver's properties. Clearing comes first, so nothing from an earlier document stays on
 * screen.
 */
#include "testbench/pages/database/fmuDB.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/NumberText.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using F = TField<TfmDB>;
using B = TButton<TfmDB>;
using P = TProp;

// Summ1 is kept in ten-thousandths of the currency unit: 1234500 becomes 123.45 before formatting.
constexpr double kCurrencyUnits = 10000.0;

const F kFields[] = {
    F::Text(&TfmDB::edtSerialNumber, "edtSerialNumber", N_("ЗН ФН*:")).Feeds(P::SerialNumber),
    F::Text(&TfmDB::edtDBFilePath, "edtDBFilePath", N_("Путь к файлам БД*:")).Feeds(P::DBFilePath),
    F::Int(&TfmDB::edtDocumentNumber, "edtDocumentNumber", N_("Номер ФД:"), "0").Feeds(P::DocumentNumber),
};

const F kResults[] = {
    F::Output(&TfmDB::edtFiscalSign, "edtFiscalSign", N_("ФП документа:")),
    F::Output(&TfmDB::edtDateTime, "edtDateTime", N_("Дата и время ФД:")),
    F::Output(&TfmDB::edtSessionNumber, "edtSessionNumber", N_("Номер смены:")),
    F::Output(&TfmDB::edtSumm, "edtSumm", N_("Сумма чека:")),
    F::OutputMemo(&TfmDB::memText, "memText", N_("Текст документа:")),
};

const B kButtons[] = {
    B("btnFind", N_("Найти документ")).Click(&TfmDB::btnFindClick),
    B("btnPrint", N_("Найти и распечатать документ")).Click(&TfmDB::btnPrintClick),
};

// The properties WriteFields copies from the fields into the driver; both buttons use this one
// list.
const TFieldRefs kWrites = {P::DocumentNumber, P::DBFilePath, P::SerialNumber};

} // namespace

TfmDB::TfmDB(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("БД чеков"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields),
                                      Note(N_("* Если ЗН ФН не задан, он берется из подключенной ККТ; если не задан путь, "
                                              "он берется из настройки драйвера \"Доп. параметры - БД чеков\".")),
                                      {FieldGrid(this, kResults), 1}}),
                              1},
                             ButtonColumn(this, kButtons)}));
}

void TfmDB::ClearResults()
{
    for (QLineEdit *field : {edtFiscalSign, edtDateTime, edtSessionNumber, edtSumm})
        field->clear();
    memText->clear();
}

// Used by both buttons. The date and the time come as separate parts and are added into one
// date-time before formatting.
void TfmDB::ShowSignAndDate(TDriver &d)
{
    edtFiscalSign->setText(d.FiscalSignAsString());
    edtDateTime->setText(DateTimeToStr(d.Date() + d.Time()));
}

void TfmDB::btnFindClick()
{
    RunOperation([this] {
        ClearResults();
        TDriver &d = *Driver();
        WriteFields(this, d, kWrites);
        Check(d.DBFindDocument());
        ShowSignAndDate(d);
        edtSessionNumber->setText(QString::number(d.SessionNumber()));
        // For example, a Summ1 of 50000 shows as 5.
        edtSumm->setText(FloatToStr(double(d.Summ1()) / kCurrencyUnits));
        memText->setPlainText(d.StringForPrinting());
    });
}

// Printing fills only the fiscal sign and the date; the shift, sum and text fields stay cleared.
void TfmDB::btnPrintClick()
{
    RunOperation([this] {
        ClearResults();
        TDriver &d = *Driver();
        WriteFields(this, d, kWrites);
        Check(d.DBPrintDocument());
        ShowSignAndDate(d);
    });
}
