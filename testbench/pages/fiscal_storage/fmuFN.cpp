/*
 * Builds the fiscal storage page from tables. Two numeric fields feed the request type and the
 * document number. Each entry of kButtons names the properties written before its driver method,
 * how the result is used, and the Show method that turns the driver's properties into report lines
 * in Memo. Most Show methods only read what the preceding call left in the driver.
 * ShowKeysAfterOpening makes a second call, and ShowKeysUpdate is the whole operation of its
 * button: it sends a raw command and decodes the answer.
 */
#include "testbench/pages/fiscal_storage/fmuFN.h"

#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/PrinterTypes.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/untFNReport.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using F = TField<TfmFN>;
using B = TButton<TfmFN>;
using P = TProp;
using M = TMethod;

// The fields take digits and the full stop only; other keys are swallowed.
constexpr const char kNumberKeys[] = "[0-9.]*";
// Three columns of buttons above a report area as wide as the page.
constexpr int kButtonColumns = 3;

// The document number's range is the full unsigned 32-bit span, wider than an int, so its upper
// limit is written as a long long literal.
const F kFields[] = {
    F::Int(&TfmFN::edtRequestType, "edtRequestType", N_("Код запроса:"), "0")
        .Feeds(P::RequestType).Keys(kNumberKeys).ConversionErrorOnly(),
    F::Int(&TfmFN::edtDocumentNumber, "edtDocumentNumber", N_("№ документа:"), "0")
        .Feeds(P::DocumentNumber).Range(0, 0xFFFFFFFFLL).Keys(kNumberKeys).ConversionErrorOnly(),
};

// Entries fill the button grid in this order, kButtonColumns to a row.
const B kButtons[] = {
    B("btnGetStatus", N_("Запрос статуса ФН")).Calls(M::FNGetStatus).Shows(&TfmFN::ShowStatus),
    B("btnGetSerial", N_("Запрос номера ФН")).Calls(M::FNGetSerial).Shows(&TfmFN::ShowSerial),
    B("btnGetExpirationTime", N_("Запрос срока действ. ФН")).Calls(M::FNGetExpirationTime).Shows(&TfmFN::ShowExpirationTime),
    B("btnGetVersion", N_("Запрос версии ФН")).Calls(M::FNGetVersion).Shows(&TfmFN::ShowVersion),
    B("btnReadFiscalBarcode", N_("Прочитать QR чека")).Writes({P::DocumentNumber}).Calls(M::FNReadFiscalBarcode)
        .Shows(&TfmFN::ShowBarCode),
    B("btnResetState", N_("Сбросить состояние ФН")).Writes({P::RequestType}).Calls(M::FNResetState),
    B("btnCancelDocument", N_("Отменить документ в ФН")).Calls(M::FNCancelDocument),
    B("btnFindDocument", N_("Найти фиск. документ")).Writes({P::DocumentNumber}).Calls(M::FNFindDocument)
        .Shows(&TfmFN::ShowDocument),
    B("btnOpenSession", N_("Открыть смену в ФН")).Calls(M::OpenSession).Shows(&TfmFN::ShowKeysAfterOpening),
    B("btnBeginOpenSession", N_("Начать откр. смены в ФН")).Calls(M::FNBeginOpenSession),
    B("btnBeginCloseSession", N_("Начать закр. смены в ФН")).Calls(M::FNBeginCloseSession),
    B("btnCloseSession", N_("Закрыть смену в ФН")).Calls(M::PrintReportWithCleaning),
    B("btnSessionParams", N_("Параметры текущей смены")).Calls(M::FNGetCurrentSessionParams).Shows(&TfmFN::ShowSessionParams),
    B("btnDocumentSize", N_("Запрос размера док-та в ФН")).Calls(M::FNGetDocumentSize, TResultUse::IfZero)
        .Shows(&TfmFN::ShowDocumentSize),
    B("btnBeginCloseFiscalMode", N_("Начать закр. фиск. режима")).Calls(M::FNBeginCloseFiscalMode),
    // Irreversible: asked first, and a Cancel leaves the page as it was.
    B("btnCloseFiscalMode", N_("Закрыть фиск. режим"))
        .AsksFirst(N_("Закрытие фискального режима?"),
                   N_("Вы уверены, что хотите произвести закрытие фискального режима?\nДанное действие необратимо."))
        .Calls(M::FNCloseFiscalMode).Shows(&TfmFN::ShowDocumentAndSign),
    B("btnBeginCalculationReport", N_("Начать отчет о сост. расчетов")).Calls(M::FNBeginCalculationStateReport),
    B("btnBuildCalculationReport", N_("Сформ. отчет о сост. расчетов")).Calls(M::FNBuildCalculationStateReport)
        .Shows(&TfmFN::ShowCalculationReport),
    // Neither clears the output nor looks at the result.
    B("btnCountersSync", N_("Синхр регистры со счетч. ФН")).Calls(M::FNCountersSync, TResultUse::Ignore).KeepsOutput(),
    B("btnFreeMemoryResource", N_("Запр. ресурса своб. памяти ФН")).Calls(M::FNGetFreeMemoryResource, TResultUse::IfZero)
        .Shows(&TfmFN::ShowFreeMemory),
    B("btnImplementation", N_("Запрос исполнения ФН")).Calls(M::FNGetImplementation, TResultUse::IfZero)
        .Shows(&TfmFN::ShowImplementation),
    B("btnOSUSupportStatus", N_("Запрос статуса поддержки ОСУ")).Calls(M::FNGetOSUSupportStatus, TResultUse::IfZero)
        .Shows(&TfmFN::ShowOSUSupportStatus),
    // A raw command: see ShowKeysUpdate.
    B("btnUpdateKeys", N_("Обновление ключей ОКП")).Hint(N_("Требуется прошивка 13.02.23 и новее")).Shows(&TfmFN::ShowKeysUpdate),
    B("btnSave", N_("Сохранить...")).SavesReport(),
};

// Joins a code as HexCode renders it with its description, so a state line shows both the raw
// value and its meaning.
QString CodeAndText(int Code, const QString &Text) { return HexCode(Code) + QStringLiteral(", ") + Text; }

} // namespace

TfmFN::TfmFN(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Состояние ФН"));
    SetPageLayout(this, Column({FieldRow(this, kFields), ButtonGrid(this, kButtons, kButtonColumns),
                                {ReportArea(this, &TfmFN::Memo), 1}}));
}

// The static is built on first use and shared by every call. The explicit length of 6 keeps the
// zero bytes, which the plain C-string constructor would cut off at the first zero.
const QByteArray &TfmFN::UpdateKeysCommand()
{
    static const QByteArray command("\xFE\xE1\x00\x00\x00\x00", 6);
    return command;
}

void TfmFN::ShowStatus(TReportLines &r, TDriver &d)
{
    AddFNLifeState(r, d.FNLifeState());
    r.AddLine(GetRes("Текущий документ"), CodeAndText(d.FNCurrentDocument(), FNStatusDocumentTypeToStr(d.FNCurrentDocument())));
    r.AddLine(GetRes("Данные документа"), CodeAndText(d.FNDocumentData(), FNDocumentDataToStr(d.FNDocumentData())));
    r.AddLine(GetRes("Состояние смены"), CodeAndText(d.FNSessionState(), FNSessionStateToStr(d.FNSessionState())));
    // The warning flags appear twice: as a hex code and as a decimal number.
    r.AddLine(GetRes("Флаги предупреждения"), CodeAndText(d.FNWarningFlags(), QString::number(d.FNWarningFlags())));
    r.AddLine(GetRes("Дата и время ФН"), DateAndTimeToStr(d.Date(), d.Time()));
    r.AddLine(GetRes("Номер ФН"), d.SerialNumber());
    r.AddLine(GetRes("Номер последнего ФД"), UInt32Text(d.DocumentNumber()));
}

void TfmFN::ShowSerial(TReportLines &r, TDriver &d) { r.AddLine(GetRes("Номер ФН"), d.SerialNumber()); }

void TfmFN::ShowExpirationTime(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Срок действия ФН"), DateToStr(d.Date()));
    r.AddLine(GetRes("Кол-во оставшихся отчетов о перерегистрации"), QString::number(d.FreeRegistration()));
    r.AddLine(GetRes("Выполнено отчетов о перерегистрации"), QString::number(d.RegistrationNumber()));
}

void TfmFN::ShowVersion(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Версия ПО ФН"), d.FNSoftVersion());
    r.AddLine(GetRes("Тип ПО ФН"), CodeAndText(d.FNSoftType(), FNVersionTypeToStr(d.FNSoftType())));
}

// The receipt's QR text replaces the whole output; no report line.
void TfmFN::ShowBarCode(TReportLines &, TDriver &d) { Memo->setPlainText(d.BarCode()); }

void TfmFN::ShowDocument(TReportLines &r, TDriver &d)
{
    // Here the type code is shown in decimal, not in hex as the state codes are in ShowStatus.
    r.AddLine(GetRes("Тип фиск. документа"), QString::number(d.DocumentType()) + QStringLiteral(", ") + FNFindDocumentTypeToStr(d.DocumentType()));
    r.AddBool(GetRes("Получена ли квитанция из ОФД"), d.OFDTicketReceived());
    AddDocumentData(r, d);
}

// The shift is open: the short status tells how the keys' update went.
void TfmFN::ShowKeysAfterOpening(TReportLines &r, TDriver &d)
{
    // Check receives the result of this second call, made after the shift was opened.
    Check(d.GetShortECRStatus());
    r.AddPlain(GetRes("Состояние обновления ключей:"));
    r.AddPlain(GetUpdateKeysResult(d.UpdateKeysResultCode(), d.UpdateKeysStatus()));
}

void TfmFN::ShowSessionParams(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Номер смены"), QString::number(d.SessionNumber()));
    // Only the plain number is shown, while ShowStatus also gives the session state's text.
    r.AddLine(GetRes("Состояние смены"), QString::number(d.FNSessionState()));
    r.AddLine(GetRes("Номер чека"), QString::number(d.ReceiptNumber()));
}

void TfmFN::ShowDocumentSize(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Размер текущего документа для ОФД, байт"), QString::number(d.DocumentSize()));
    r.AddLine(GetRes("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт"),
              QString::number(d.NotificationSize()));
}

void TfmFN::ShowDocumentAndSign(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
    r.AddLine(GetRes("Фискальный признак"), UInt32Text(d.FiscalSign()));
}

void TfmFN::ShowCalculationReport(TReportLines &r, TDriver &d)
{
    // Reuses the document number and sign lines of the fiscal-mode close, then adds the
    // unconfirmed documents.
    ShowDocumentAndSign(r, d);
    r.AddLine(GetRes("Кол-во неподтвержденных документов"), QString::number(d.DocumentCount()));
    // Date and Time are read from the driver as the build call left them, here standing for the
    // first unconfirmed document.
    r.AddLine(GetRes("Дата первого неподтвержденного документа"), DateAndTimeToStr(d.Date(), d.Time()));
}

void TfmFN::ShowFreeMemory(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Ресурс данных 5 летнего хранения"), UInt32Text(d.FN5YearResource()) + QLatin1Char(' ') + GetRes("документов"));
    r.AddLine(GetRes("Ресурс данных 30 дневного хранения"), UInt32Text(d.FN30DayResource()) + QLatin1Char(' ') + GetRes("Кб"));
    // The line is left out when the percentage is negative; it is shown only for 0 or more.
    if (d.FNMarkingFillPercentage() >= 0)
        r.AddLine(GetRes("Процент заполнения оласти хранения увед. о реализации маркир. товара"),
                  QString::number(d.FNMarkingFillPercentage()) + QStringLiteral(" %"));
}

void TfmFN::ShowImplementation(TReportLines &r, TDriver &d) { r.AddLine(GetRes("Исполнение ФН:"), d.FNImplementation()); }

void TfmFN::ShowOSUSupportStatus(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Статус поддержки ОСУ:"), OSUSupportStatusToStr(d.FNOSUSupportStatus()));
}

// The key update of the verification-key service is a raw command; its answer's first byte
// tells the outcome.
void TfmFN::ShowKeysUpdate(TReportLines &r, TDriver &d)
{
    QByteArray answer;
    // The command bytes go out unchanged, and Check gets the send's result before the answer is
    // examined.
    Check(d.SendCommand(UpdateKeysCommand(), answer));
    // An empty answer adds no lines, so answer[0] is read only when at least one byte came back.
    if (answer.isEmpty())
        return;
    r.AddPlain(GetRes("Результат обновления ключей ОКП: "));
    // Only the first byte is decoded. It is cast to quint8, so a byte of 0x80 or above gives
    // 128..255 rather than a negative value.
    r.AddPlain(UpdateKeysAnswerToStr(static_cast<quint8>(answer[0])));
}
