/*
 * Builds the "ОФД" page: a document-number field, six buttons that query or print through the
 * driver, a print button and a save button, all around one editable report area. Each button in
 * kButtons writes its listed fields into the driver, calls its driver method, and then passes the
 * driver to one of the Show methods. Those methods read the driver's result properties into report
 * lines. The extended-status button has no method of its own in the table, so its Show method
 * queries the storage itself and then reads device tables for the exchange log and the network
 * settings. PrintClick prints whatever text the report area holds at that moment.
 */
#include "testbench/pages/fiscal_storage/fmuFNOFD.h"

#include "common/BinUtils.h"
#include "common/CodeTable.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "common/ServiceManager.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/untFNReport.h"
#include "testbench/shell/untPageKit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using F = TField<TfmFNOFD>;
using B = TButton<TfmFNOFD>;
using P = TProp;
using M = TMethod;

// Font number passed to PrintText when "Печать" prints the report area's text.
constexpr int kPrintFont = 5;
// The tables of the extended view.
constexpr int kLogTable = 20;
constexpr int kFiscalTable = 18;
constexpr int kOfdTable = 19;
constexpr int kNetworkTable = 16;

// The document number is limited to the unsigned 32-bit range, 0..4294967295, before it is written
// to P::DocumentNumber for the ticket and confirmation buttons.
const F kFields[] = {
    F::Int(&TfmFNOFD::edtDocumentNumber, "edtDocumentNumber", N_("№ФД:"), "0").Feeds(P::DocumentNumber).Range(0, 0xFFFFFFFFLL),
};

const B kButtons[] = {
    B("btnGetInfoExchangeStatus", N_("Получить статус инф. обмена")).Calls(M::FNGetInfoExchangeStatus)
        .Shows(&TfmFNOFD::ShowInfoExchangeStatus),
    B("btnGetInfoExchangeStatusEx", N_("Получить статус инф. обмена (расш.)")).Shows(&TfmFNOFD::ShowInfoExchangeStatusEx),
    B("btnGetUnconfirmedDocCount", N_("Запрос кол-ва неподтвержденных ФД")).Calls(M::FNGetUnconfirmedDocCount)
        .Shows(&TfmFNOFD::ShowUnconfirmedDocCount),
    B("btnGetOFDTicket", N_("Получить квитанцию ОФД по номеру ФД")).Writes({P::DocumentNumber}).Calls(M::FNGetOFDTicketByDocNumber)
        .Shows(&TfmFNOFD::ShowTicket),
    B("btnPrintOperatorConfirm", N_("Распечатать подтв. оператора по номеру ФД")).Writes({P::DocumentNumber})
        .Calls(M::FNPrintOperatorConfirm, TResultUse::Ignore).KeepsOutput(),
    B("btnGetKMServerExchangeStatus", N_("Получить сост. передачи уведомлений")).Calls(M::FNGetKMServerExchangeStatus)
        .Shows(&TfmFNOFD::ShowNotificationExchange),
    B("btnPrint", N_("Печать")).Click(&TfmFNOFD::PrintClick),
    B("btnSave", N_("Сохранить...")).SavesReport(),
};

// Bit positions 0..5 of InfoExchangeStatus with their labels. Higher bits get no row of their own
// and show only in the hex value.
const TBitText kExchangeBits[] = {
    {0, N_("Транспортное соединение установлено")}, {1, N_("Есть сообщение для передачи в ОФД")},
    {2, N_("Ожидание ответного сообщения от ОФД")}, {3, N_("Есть команда от ОФД")},
    {4, N_("Изменились настройки соединения с ОФД")}, {5, N_("Ожидание ответа на команду от ОФД")},
};

// The exchange-status block.
void AddInfoExchangeStatus(TReportLines &r, TDriver &d)
{
    // Reads the properties left by a preceding FNGetInfoExchangeStatus call. For status 5 the
    // header shows "5h", and the bit rows for 0 and 2 are true while the rest are false.
    const int status = d.InfoExchangeStatus();
    r.AddSeparator();
    r.AddLine(GetRes("Статус инф. обмена"), HexDigits(status, 1) + QLatin1Char('h'));
    r.AddSeparator();
    for (const TBitText &row : kExchangeBits)
        r.AddBool(BitLabel(row, GetRes), BitIsSet(static_cast<quint32>(status), row));
    r.AddSeparator();
    // The reading state is shown as a yes/no flag, true only when MessageState is exactly 1.
    r.AddBool(GetRes("Состояние чтения сообщения"), d.MessageState() == 1);
    r.AddLine(GetRes("Количество сообщений для ОФД"), QString::number(d.MessageCount()));
    r.AddLine(GetRes("Номер документа для ОФД первого в очереди"), QString::number(d.DocumentNumber()));
    r.AddLine(GetRes("Дата и время документа для ОФД первого в очереди"), DateAndTimeToStr(d.Date(), d.Time()));
}

QString Octets(TDriver &d, int Table, int FirstField)
{
    QStringList parts;
    for (int field = FirstField; field < FirstField + 4; ++field)
        parts << QString::number(d.ReadTableInt(Table, 1, field));
    return parts.join(QLatin1Char('.'));
}

} // namespace

// Codes outside 1..6 still keep their number in front, followed by the fallback text given to
// CodeToText.
QString OFDErrorToStr(int Code)
{
    static const TCodeText texts[] = {
        {1, N_("Неверный фискальный признак")}, {2, N_("Неверный формат квитанции")}, {3, N_("Неверный номер ФД")},
        {4, N_("Неверный номер ФН")},           {5, N_("Неверный CRC")},              {6, N_("Неверный ИНН ОФД")},
    };
    return QString::number(Code) + QStringLiteral(", ") + CodeToText(texts, Code, N_("Неизвестный код ошибки"), GetRes);
}

// Unlike OFDErrorToStr, the result holds only the text and no number. ShowNotificationExchange
// prepends the number itself.
QString MessageStateToStr(int State)
{
    static const TCodeText texts[] = {
        {0, N_("нет активного обмена")},
        {1, N_("начато чтение уведомления")},
        {2, N_("ожидание квитанции на уведомление")},
    };
    return CodeToText(texts, State, N_("неизвестное значение"), GetRes);
}

// The registration wizard's system service, as the service manager reports it.
QString ServiceStateText()
{
    // The service is checked for installation first, so a missing service is never reported as
    // stopped.
    const QString service = QStringLiteral("tarvgate");
    if (!ServiceInstalled(service))
        return GetRes("Служба не установлена");
    return ServiceRunning(service) ? GetRes("Служба запущена") : GetRes("Служба остановлена");
}

TfmFNOFD::TfmFNOFD(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("ОФД"));
    SetPageLayout(this, Row({{Column({FieldRow(this, kFields), {ReportArea(this, &TfmFNOFD::Memo), 1}}), 1},
                             ButtonColumn(this, kButtons)}));
    Memo->setReadOnly(false); // the text "Печать" prints may be edited first
}

void TfmFNOFD::ShowInfoExchangeStatus(TReportLines &r, TDriver &d) { AddInfoExchangeStatus(r, d); }

// Also runs on its own, without a Calls entry in kButtons, so it issues FNGetInfoExchangeStatus
// itself and goes through Check, so a failing status query throws before any line is added.
void TfmFNOFD::ShowInfoExchangeStatusEx(TReportLines &r, TDriver &d)
{
    // The cleared area is drawn at once; the rest appears when everything is there.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Memo->setUpdatesEnabled(false);
    // Re-enables repainting when the function ends, whether by the early return, normal completion
    // or an exception from Check or a table read, so the report area is never left frozen.
    struct TResume {
        QPlainTextEdit *Memo;
        ~TResume() { Memo->setUpdatesEnabled(true); }
    } resume{Memo};
    Check(d.FNGetInfoExchangeStatus());
    AddInfoExchangeStatus(r, d);
    // Stops after the common block when CapCashCore is set, so no log, network or service lines
    // are added.
    if (d.CapCashCore())
        return;
    r.AddSeparator();
    r.AddPlain(GetRes(" Лог обмена с ОФД"));
    r.AddSeparator();
    QString answer = GetRes(" Код ответа ОФД: ");
    // Field 6 of the log table acts as a flag. Only when it is nonzero is field 7 decoded as the
    // operator's error code; otherwise the line ends after the label.
    if (d.ReadTableInt(kLogTable, 1, 6) != 0)
        answer += OFDErrorToStr(d.ReadTableInt(kLogTable, 1, 7));
    r.AddPlain(answer);
    // Fields 8..17 hold up to ten log lines. Empty ones are skipped, so the log may show fewer
    // than ten.
    for (int field = 8; field <= 17; ++field) {
        const QString line = d.ReadTableStr(kLogTable, 1, field);
        if (!line.isEmpty())
            r.AddMemoLine(line);
    }
    r.AddSeparator();
    r.AddPlain(GetRes(" Параметры обмена с ОФД"));
    r.AddSeparator();
    r.AddPlain(GetRes(" ИНН ОФД    : ") + d.ReadTableStr(kFiscalTable, 1, 12));
    r.AddPlain(GetRes(" Сервер ОФД : ") + d.ReadTableStr(kOfdTable, 1, 1));
    r.AddPlain(GetRes(" Порт ОФД   : ") + QString::number(d.ReadTableInt(kOfdTable, 1, 2)));
    r.AddPlain(QString());
    r.AddPlain(d.ReadTableInt(kNetworkTable, 1, 1) != 0 ? GetRes(" IP KKT     : Статический") : GetRes(" IP KKT     : Динамический"));
    // The register's address starts at field 3 of the network table. Field 1 decides the
    // static/dynamic line above.
    r.AddPlain(GetRes(" IP ККТ     : ") + Octets(d, kNetworkTable, 3));
    r.AddPlain(QString());
    r.AddPlain(d.ReadTableInt(kNetworkTable, 1, 19) != 0 ? GetRes(" Socks5 клиент: Включен") : GetRes(" Socks5 клиент: Выключен"));
    // The Socks5 address occupies fields 20..23, read by Octets, and its port follows in field 24.
    r.AddPlain(GetRes(" IP Socks5  : ") + Octets(d, kNetworkTable, 20));
    r.AddPlain(GetRes(" Порт Socks5: ") + QString::number(d.ReadTableInt(kNetworkTable, 1, 24)));
    r.AddPlain(QString());
    r.AddPlain(GetRes(" tarvgate    : ") + ServiceStateText());
}

void TfmFNOFD::ShowUnconfirmedDocCount(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Кол-во неподтвержденных документов"), QString::number(d.DocumentCount()));
}

void TfmFNOFD::ShowTicket(TReportLines &r, TDriver &d)
{
    r.AddSeparator();
    r.AddPlain(GetRes("Квитанция"));
    r.AddSeparator();
    r.AddLine(GetRes("Дата и время"), DateAndTimeToStr(d.Date(), d.Time()));
    r.AddLine(GetRes("Фискальный признак ОФД"), StrToHex(d.FiscalSignOFD()));
    r.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
}

void TfmFNOFD::ShowNotificationExchange(TReportLines &r, TDriver &d)
{
    r.AddPlain(GetRes("Состояние передачи уведомлений   : ") + QString::number(d.MessageState()) + QStringLiteral(", ")
               + MessageStateToStr(d.MessageState()));
    r.AddPlain(GetRes("Количество уведомлений в очереди : ") + QString::number(d.MessageCount()));
    r.AddPlain(GetRes("Номер текущего уведомления       : ") + QString::number(d.MessageNumber()));
    // A zero sum of date and time is taken to mean there is no pending notification, so the
    // acknowledgement text replaces the date.
    if (d.Date() + d.Time() != 0)
        r.AddPlain(GetRes("Дата и время текущего уведомления: ") + DateAndTimeToStr(d.Date(), d.Time()));
    else
        r.AddPlain(GetRes("Дата и время текущего уведомления: на все уведомления получена квитанция"));
    r.AddPlain(GetRes("Заполн. обл. хранения уведомлений  : ") + QString::number(d.FreeMemorySize()) + QLatin1Char('%'));
}

void TfmFNOFD::PrintClick()
{
    // PrintText's result is not checked; only FinishDocument goes through Check, inside
    // RunOperation.
    RunOperation([this] {
        TDriver &d = *Driver();
        d.PrintText(Memo->toPlainText(), kPrintFont);
        Check(d.FinishDocument());
    });
}
