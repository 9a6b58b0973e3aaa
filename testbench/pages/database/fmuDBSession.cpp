/*
 * Walks the documents of one shift in the driver's receipt database, either printing each one
 * again as a control tape or listing receipts with their totals in the report area. Each walk
 * writes the shift number, path and serial number into the driver and starts the query, then steps
 * from document to document until the driver returns a non-zero code or FStop is set. The page
 * loop processes events between documents, so Stop can be pressed. The Stop button is enabled only
 * while a walk runs.
 */
#include "testbench/pages/database/fmuDBSession.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/NumberText.h"
#include "common/ui/MessageBoxes.h"
#include "driver/core/ResultCodes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPageLoop.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using F = TField<TfmDBSession>;
using B = TButton<TfmDBSession>;
using P = TProp;

// Summ1 is in ten-thousandths of the currency unit and is shown with two decimals, so 1234500
// appears as 123.45.
constexpr double kCurrencyUnits = 10000.0;
// Lines fed after each reprinted document.
constexpr int kFeedLines = 2;

// As the register prints them.
const char *const kDocTypeNames[] = {FIXED_("ПРИХОД"), FIXED_("РАСХОД"), FIXED_("ВОЗВРАТ ПРИХОДА"), FIXED_("ВОЗВРАТ РАСХОДА")};

const F kFields[] = {
    F::Text(&TfmDBSession::edtSerialNumber, "edtSerialNumber", N_("ЗН ФН*:")).Feeds(P::SerialNumber),
    F::Text(&TfmDBSession::edtDBFilePath, "edtDBFilePath", N_("Путь к файлам БД*:")).Feeds(P::DBFilePath),
    F::Int(&TfmDBSession::edtSessionNumber, "edtSessionNumber", N_("Номер смены:"), "1").Feeds(P::SessionNumber),
};

const B kButtons[] = {
    B("btnPrintTape", N_("Распечатать контрольную ленту")).Click(&TfmDBSession::btnPrintTapeClick),
    B("btnReceiptTotals", N_("Суммы чеков за смену")).Click(&TfmDBSession::btnReceiptTotalsClick),
    B("btnStop", N_("Прервать")).Into(&TfmDBSession::btnStop).Click(&TfmDBSession::btnStopClick),
};

} // namespace

QString DBDocTypeToStr(int DocType)
{
    // DocType 1..4 maps to indexes 0..3. A value of 0, a negative value or 5 and above gives an
    // empty string, and the totals listing skips that document.
    if (DocType < 1 || DocType > int(std::size(kDocTypeNames)))
        return {};
    return QString::fromUtf8(kDocTypeNames[DocType - 1]);
}

TfmDBSession::TfmDBSession(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Контрольная лента"));
    TReportOptions out;
    out.Name = "memOut";
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields),
                                      Note(N_("* Если ЗН ФН не задан, он берется из подключенной ККТ; если не задан путь, "
                                              "он берется из настройки драйвера \"Доп. параметры - БД чеков\".")),
                                      {ReportArea(this, &TfmDBSession::memOut, out), 1}}),
                              1},
                             ButtonColumn(this, kButtons)}));
    // Stop starts disabled; each walk enables it, and the loop's last callback disables it again.
    HoldDisabled(btnStop, true);
}

void TfmDBSession::btnStopClick() { FStop = true; }

bool TfmDBSession::QueryDocuments()
{
    TDriver &d = *Driver();
    WriteFields(this, d, {P::SessionNumber, P::DBFilePath, P::SerialNumber});
    // Only a zero result counts as success; the driver keeps the code of a refusal.
    return d.DBQueryDocumentsInSession() == 0;
}

void TfmDBSession::btnPrintTapeClick()
{
    // Reset before each walk, because an earlier Stop leaves it set.
    FStop = false;
    RunPageLoop(
        this, [this] { FStop = true; },
        [this](TPageLoop &Loop) {
            HoldDisabled(btnStop, false);
            // When the query fails, the walk returns at once and shows no "nothing found" message.
            if (!QueryDocuments())
                return;
            TDriver &d = *Driver();
            int printed = 0;
            int result = 0;
            while (!FStop) {
                result = d.DBPrintNextDocument();
                if (result != 0)
                    break;
                d.SetStringQuantity(kFeedLines);
                d.FeedDocument();
                ++printed;
                Loop.ProcessEvents();
            }
            // Running out of documents is the normal end of the walk, so that code is cleared; any
            // other non-zero code stays as the driver's result.
            if (result == zelmar::kNoMoreDocuments)
                d.ClearResult();
            // FinishDocument is called only after at least one document was printed; with none, a
            // message box says nothing was found.
            if (printed > 0)
                d.FinishDocument();
            else
                ShowInfoBox(windowTitle(), GetRes("Нет найденных документов"));
        },
        [this] { HoldDisabled(btnStop, true); });
}

void TfmDBSession::btnReceiptTotalsClick()
{
    FStop = false;
    RunPageLoop(
        this, [this] { FStop = true; },
        [this](TPageLoop &Loop) {
            HoldDisabled(btnStop, false);
            // Cleared before the query, so a failed query leaves the area empty.
            memOut->clear();
            if (!QueryDocuments())
                return;
            TDriver &d = *Driver();
            int found = 0;
            int result = 0;
            while (!FStop) {
                result = d.DBGetNextDocument();
                if (result != 0)
                    break;
                ++found;
                const QString name = DBDocTypeToStr(d.DBDocType());
                // Documents of other kinds still count in found but are not listed, so the list
                // can be empty without the "nothing found" message.
                if (!name.isEmpty()) {
                    // The document number is shown as an unsigned 32-bit value.
                    memOut->appendPlainText(QString::fromUtf8(FIXED_("СМЕНА %1/ФД %2")).arg(d.SessionNumber()).arg(quint32(d.DocumentNumber())));
                    memOut->appendPlainText(DateTimeToStr(d.Date() + d.Time()) + QString::fromUtf8(FIXED_("  КАССОВЫЙ ЧЕК/")) + name);
                    memOut->appendPlainText(QString::fromUtf8(FIXED_("ИТОГ =")) + FloatToStrF(double(d.Summ1()) / kCurrencyUnits, 2));
                    // A blank line separates the receipts.
                    memOut->appendPlainText(QString());
                }
                Loop.ProcessEvents();
            }
            if (result == zelmar::kNoMoreDocuments)
                d.ClearResult();
            if (found == 0)
                ShowInfoBox(windowTitle(), GetRes("Нет найденных документов"));
        },
        [this] { HoldDisabled(btnStop, true); });
}
