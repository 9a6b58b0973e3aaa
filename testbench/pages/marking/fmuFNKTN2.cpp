/*
 * Drives the register's marking-code commands from one page. The barcode memo, written as ASCII or
 * HEX by WriteBarcode, feeds two flows: sending a code for recognition, and checking it against a
 * planned status, which for statuses 2 and 4 also builds quantity tags in QuantityTLV. Both flows
 * list their outcome through ShowCheckResult. The table buttons pair a driver method with a Show
 * method that lists its result. ReadNotification reads notifications block by block, and its
 * number and checksum fill the fields that the confirm button writes back.
 */
#include "testbench/pages/marking/fmuFNKTN2.h"

#include "common/BinUtils.h"
#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/gs1_parser.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/fmuFNOFD.h"
#include "testbench/pages/fiscal_storage/fmuFNOperation.h"
#include "testbench/pages/fiscal_storage/untFNNotificationArchive.h"
#include "testbench/pages/marking/untBarcodeMemo.h"
#include "testbench/pages/marking/untMarkingCodeTables.h"
#include "testbench/pages/marking/untMarkingTypes.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using F = TField<TfmFNKTN2>;
using B = TButton<TfmFNKTN2>;
using P = TProp;

// Put into the memo when the page is built; <0x1D> is the memo's notation for the separator byte,
// as the page's note explains.
const char *const kSampleCode = FIXED_("0104600000000001215abcde<0x1D>91EE10<0x1D>92rQmTgiVUKpFey6SQIQ6nGu20HJaWBLzbghmGoAM5eo8=");

// Planned statuses by list index; the status is index + 1.
enum : int { kMeasuredSelling = 1, kPartReturned = 3, kPieceSelling = 4, kMeasuredSold = 5 };
// Planned statuses whose check carries the quantity tags.
constexpr int kStatusMeasuredSelling = 2, kStatusPartReturned = 4;

constexpr int kTagMeasureUnit = 2108, kTagQuantity = 1023, kTagFraction = 1291, kTagNumerator = 1293, kTagDenominator = 1294;
constexpr int kTypeByte = 0, kTypeVLN = 3, kTypeSTLV = 8, kTypeFVLN = 11;
// KMServerErrorCode 0 and 32 choose what ShowCheckResult lists after the server line; -1 in either
// result stops the listing at that stage.
constexpr int kServerOk = 0, kServerAnswerError = 32, kNoOnlineCheck = -1, kNoLocalCheck = -1;

const F kCodeFields[] = {
    F::Radio(&TfmFNKTN2::rbASCII, "rbASCII", N_("Интерпретировать как ASCII"), true),
    F::Radio(&TfmFNKTN2::rbHEX, "rbHEX", N_("Интерпретировать как HEX")),
};

const F kCheckFields[] = {
    F::List(&TfmFNKTN2::cbItemStatus, "cbItemStatus", N_("Планируемый статус:"),
            IndexItems({N_("1. Штучный товар, реализован"), N_("2. Мерный товар, в стадии реализации"),
                        N_("3. Штучный товар, возвращен"), N_("4. Часть товара, возвращена"),
                        N_("5. Штучный товар, в стадии реализации"), N_("6. Мерный товар, реализован")},
                       1),
            -1),
    F::List(&TfmFNKTN2::cbMeasureUnit, "cbMeasureUnit", N_("Мера количества:"), MeasureUnitItems()),
    F::Float(&TfmFNKTN2::edtQuantity, "edtQuantity", N_("Количество:"), "1").MaxLength(25),
    F::Check(&TfmFNKTN2::chkDivisionalQuantity, "chkDivisionalQuantity", N_("Дробное кол-во (ФФД 1.2):")),
    F::Text(&TfmFNKTN2::edtNumerator, "edtNumerator", N_("Числитель:"), "1"),
    F::Text(&TfmFNKTN2::edtDenominator, "edtDenominator", N_("Знаменатель:"), "1"),
    F::Check(&TfmFNKTN2::chkOSUSign, "chkOSUSign", N_("Признак ОСУ")),
    F::Check(&TfmFNKTN2::chkSeparateKT, "chkSeparateKT", N_("Выделять КТ из КМ")),
};

// Tied to the NotificationNumber and CheckSum properties that "Подтвердить выгрузку" writes before
// FNConfirmNotificationRead; reading a whole notification fills both.
const F kConfirmFields[] = {
    F::Int(&TfmFNKTN2::edtNotificationNumber, "edtNotificationNumber", N_("№"), "1").Feeds(P::NotificationNumber),
    F::Int(&TfmFNKTN2::edtCheckSum, "edtCheckSum", N_("CRC"), "1").Feeds(P::CheckSum),
};

// Each button either runs a member handler or calls one driver method and lists its result with
// the named Show method; accept and decline share ShowAcceptResult.
const B kButtons[] = {
    B("btnSendItemBarcode", N_("Передать и распознать КТ")).Click(&TfmFNKTN2::btnSendItemBarcodeClick),
    B("btnCheckItemBarcode", N_("Проверить код маркировки")).Click(&TfmFNKTN2::btnCheckItemBarcodeClick),
    B("btnAcceptMarkingCode", N_("Принять КМ")).Calls(TMethod::FNAcceptMakringCode).Shows(&TfmFNKTN2::ShowAcceptResult),
    B("btnDeclineMarkingCode", N_("Отвергнуть КМ")).Calls(TMethod::FNDeclineMarkingCode).Shows(&TfmFNKTN2::ShowAcceptResult),
    B("btnGetMarkingCodeWorkStatus", N_("Запрос статуса по работе с КМ"))
        .Calls(TMethod::FNGetMarkingCodeWorkStatus)
        .Shows(&TfmFNKTN2::ShowWorkStatus),
    B("btnKMServerExchangeStatus", N_("Получить сост. передачи увед."))
        .Calls(TMethod::FNGetKMServerExchangeStatus)
        .Shows(&TfmFNKTN2::ShowExchangeStatus),
    B("btnMarkingClearBuffer", N_("Очистить рез-ты проверок КМ")).Calls(TMethod::FNMarkingClearBuffer),
};

const B kNotificationButtons[] = {
    B("btnBeginReadNotifications", N_("Начать чтение уведомлений")).Calls(TMethod::FNBeginReadNotifications).Shows(&TfmFNKTN2::ShowBeginRead),
    B("btnReadNotificationBlock", N_("Прочитать блок уведомления")).Calls(TMethod::FNReadNotificationBlock).Shows(&TfmFNKTN2::ShowBlock),
    B("btnReadNotification", N_("Прочитать уведомление")).Click(&TfmFNKTN2::btnReadNotificationClick),
    B("btnConfirmNotificationRead", N_("Подтвердить выгрузку"))
        .Writes({P::NotificationNumber, P::CheckSum})
        .Calls(TMethod::FNConfirmNotificationRead),
};

QString Num(qint64 Value) { return QString::number(Value); }
QString CodeAndText(qint64 Code, const QString &Text) { return Num(Code) + QStringLiteral(", ") + Text; }
// The translated label with the value appended on one plain line; the labels carry their own
// padding, so the values line up in a column.
void Line(TReportLines &r, const char *Label, const QString &Value) { r.AddPlain(GetRes(Label) + Value); }

} // namespace

TfmFNKTN2::TfmFNKTN2(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("КТ 2"));
    memBarcode = new TBarcodeMemo(this);
    memBarcode->setObjectName(QStringLiteral("memBarcode"));
    memBarcode->setPlainText(QString::fromUtf8(kSampleCode));
    memBarcode->setMaximumHeight(memBarcode->fontMetrics().lineSpacing() * 5);
    auto *codeNote = Note(N_("Данные штрихкода. Символ 0x1D следует записать как <0x1D>. При вставке в поле ввода заменяется автоматически"));
    auto *archiveNote = new QLabel(GetRes(N_("Выгрузка уведомлений на закладке \"Архив ФН\"")), this);
    SetPageLayout(this, Column({codeNote, memBarcode, FieldRow(this, kCodeFields),
                                Row({{FieldGrid(this, kCheckFields), 1}, ButtonColumn(this, kButtons)}),
                                Note(N_("Уведомления")),
                                Row({FieldRow(this, kConfirmFields), {ButtonGrid(this, kNotificationButtons, 2), 1}}),
                                archiveNote, {ReportArea(this, &TfmFNKTN2::memResult, {TReportLayout::FiscalStorage(), false, "memResult"}), 1}}));
    connect(cbItemStatus, &QComboBox::currentIndexChanged, this, [this] { UpdateForm(); });
    // On every change, also the saved values coming back when the bench starts on this tab.
    connect(chkDivisionalQuantity, &QCheckBox::toggled, this, [this] { UpdateForm(); });
    connect(chkOSUSign, &QCheckBox::toggled, this, [this] { UpdateForm(); });
    // Run once after the connections, so the enabled state matches the initial status before any
    // signal fires.
    UpdateForm();
}

void TfmFNKTN2::UpdatePage() { UpdateForm(); }

void TfmFNKTN2::UpdateForm()
{
    const int i = cbItemStatus->currentIndex();
    const bool measured = i == kMeasuredSelling || i == kPartReturned;
    // For index 4 the fraction box is forced on and locked. Checking it fires toggled, which
    // re-enters UpdateForm once; that inner run finds the box already checked and goes straight
    // through.
    if (i == kPieceSelling)
        chkDivisionalQuantity->setChecked(true);
    chkDivisionalQuantity->setEnabled(i != kPieceSelling);
    const bool fractional = chkDivisionalQuantity->isChecked();
    cbMeasureUnit->setEnabled(measured);
    // With a fraction, the quantity field is off, since QuantityTLV then sends 1 plus a numerator
    // and denominator.
    edtQuantity->setEnabled(measured && !fractional);
    // Fraction fields apply to indices 1, 3, 4 and 5 with the box checked; e.g. index 0 with the
    // box checked leaves them disabled.
    const bool fraction = (measured || i == kPieceSelling || i == kMeasuredSold) && fractional;
    edtNumerator->setEnabled(fraction);
    edtDenominator->setEnabled(fraction);
    chkSeparateKT->setEnabled(chkOSUSign->isChecked());
    // Unchecking "Признак ОСУ" also clears the split choice, so a hidden choice cannot stay set.
    if (!chkSeparateKT->isEnabled())
        chkSeparateKT->setChecked(false);
}

void TfmFNKTN2::WriteBarcode(TDriver &d)
{
    const bool ascii = rbASCII->isChecked();
    // The ASCII flag also goes to CodeText, which prepares the memo text for the property chosen
    // below.
    const QString code = TBarcodeMemo::CodeText(memBarcode->toPlainText(), ascii);
    if (ascii)
        d.SetBarCode(code);
    else
        d.SetBarcodeHex(code);
}

QString TfmFNKTN2::QuantityTLV(TDriver &d)
{
    // Each tag is built in the driver, converted by GetTagAsTLV, and its hex is collected; the
    // result is the parts joined by spaces: unit and quantity, plus the fraction when the box is
    // checked.
    QStringList parts;
    d.SetTagNumber(kTagMeasureUnit);
    d.SetTagType(kTypeByte);
    d.SetTagValueInt(int(FieldValue(cbMeasureUnit).toLongLong()));
    Check(d.GetTagAsTLV());
    parts << d.TLVDataHex();
    const bool fractional = chkDivisionalQuantity->isChecked();
    d.SetTagNumber(kTagQuantity);
    d.SetTagType(kTypeFVLN);
    // With a fraction, the quantity tag holds 1 and the real amount travels as numerator over
    // denominator.
    d.SetTagValueFVLND(fractional ? 1.0 : FieldValue(edtQuantity).toDouble());
    Check(d.GetTagAsTLV());
    parts << d.TLVDataHex();
    if (fractional) {
        // The fraction is built in the register as a composite; its TLV comes back the same.
        d.SetTagNumber(kTagFraction);
        d.SetTagType(kTypeSTLV);
        // Begun after setting the fraction's number and type, then filled with the two child tags
        // by FNAddTag.
        d.FNBeginSTLVTag();
        d.SetTagNumber(kTagNumerator);
        d.SetTagType(kTypeVLN);
        d.SetTagValueVLN(edtNumerator->text());
        d.FNAddTag();
        d.SetTagNumber(kTagDenominator);
        d.SetTagType(kTypeVLN);
        d.SetTagValueVLN(edtDenominator->text());
        d.FNAddTag();
        // Number and type are set again because the child tags overwrote them; GetTagAsTLV then
        // encodes the composite.
        d.SetTagNumber(kTagFraction);
        d.SetTagType(kTypeSTLV);
        Check(d.GetTagAsTLV());
        parts << d.TLVDataHex();
    }
    return parts.join(QLatin1Char(' '));
}

void TfmFNKTN2::ShowCheckResult(TReportLines &r, TDriver &d, const QString &ReasonLabel)
{
    // Lists in stages and stops at the first stage with no result: nothing without a local result,
    // only the local lines without an online result. Server code 0 adds the status and the
    // server's tags, 32 adds the reason under ReasonLabel, and other codes show only the code
    // line.
    const int local = d.CheckItemLocalResult();
    if (local == kNoLocalCheck)
        return;
    Line(r, N_("Статус локальной проверки    : "), Num(local));
    r.AddPlain(CheckItemLocalResultToStr(local));
    Line(r, N_("Результат локальной проверки : "), CodeAndText(d.CheckItemLocalError(), CheckItemLocalErrorToStr(d.CheckItemLocalError())));
    Line(r, N_("Распознанный тип КМ          : "), CodeAndText(d.MarkingType2(), MarkingTypeToStr2(d.MarkingType2())));
    const int server = d.KMServerErrorCode();
    if (server == kNoOnlineCheck)
        return;
    Line(r, N_("Код ответа ФН на команду онлайн-проверки: "), CodeAndText(server, KMServerErrorCodeToStr(server)));
    const int status = d.KMServerCheckingStatus();
    if (server == kServerOk) {
        Line(r, N_("Результат проверки КМ        : "), Num(status));
        r.AddPlain(KMServerCheckingStatusToStr(status));
        Line(r, N_("Реквизиты ответа сервера     : "), d.TLVDataHex());
    } else if (server == kServerAnswerError) {
        r.AddPlain(ReasonLabel + CodeAndText(status, ReasonErrorToStr(status)));
    }
}

void TfmFNKTN2::btnSendItemBarcodeClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        d.SetMCOSUSign(chkOSUSign->isChecked());
        WriteBarcode(d);
        // With ОСУ and the split both chosen, BarCode is replaced by the GTIN parsed from it; an
        // empty GTIN leaves the full code in place.
        if (chkOSUSign->isChecked() && chkSeparateKT->isChecked()) {
            const QString gtin = GetGTIN(d.BarCode());
            if (!gtin.isEmpty())
                d.SetBarCode(gtin);
        }
        if (d.FNSendItemBarcode() != 0)
            return;
        Line(r, N_("Распознанный тип КТ: "), MarkingTypeToStr(d.MarkingType(), d.MarkingTypeEx()));
        ShowCheckResult(r, d, GetRes(N_("Причина ошибки               : ")));
    });
}

void TfmFNKTN2::btnCheckItemBarcodeClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        // The list index plus 1 is the status number; e.g. index 3 sends status 4 and gets the
        // quantity tags.
        const int status = cbItemStatus->currentIndex() + 1;
        d.SetItemStatus(status);
        // Cleared first, so quantity tags from an earlier check with status 2 or 4 are not sent
        // with another status.
        d.SetTLVDataHex(QString());
        if (status == kStatusMeasuredSelling || status == kStatusPartReturned) {
            const QString tlv = QuantityTLV(d);
            d.SetTLVDataHex(tlv);
        }
        d.SetMCCheckWithOSU(chkOSUSign->isChecked());
        WriteBarcode(d);
        Check(d.FNCheckItemBarcode());
        ShowCheckResult(r, d, GetRes(N_("Причина ошибки             : ")));
    });
}

void TfmFNKTN2::ShowAcceptResult(TReportLines &r, TDriver &d)
{
    Line(r, N_("Сохраненный результат проверки КМ: "), Num(d.KMServerCheckingStatus()));
    r.AddPlain(KMServerCheckingStatusToStr(d.KMServerCheckingStatus()));
}

void TfmFNKTN2::ShowWorkStatus(TReportLines &r, TDriver &d)
{
    Line(r, N_("Состояние проверки КМ               : "), CodeAndText(d.MCCheckStatus(), MCCheckStatusToStr(d.MCCheckStatus())));
    Line(r, N_("Сост. по форм. уведомления          : "),
         CodeAndText(d.MCNotificationStatus(), MCNotificationStatusToStr(d.MCNotificationStatus())));
    Line(r, N_("Флаги разрешения команд работы с КМ : "), Num(d.MCCommandFlags()));
    Line(r, N_("Кол-во сохр. результатов проверки КМ: "), Num(d.MCCheckResultSavedCount()));
    Line(r, N_("Кол-во КМ, вкл. в уведомление о реализации: "), Num(d.MCRealizationCount()));
    Line(r, N_("Заполнение области хранения уведомлений   : "), CodeAndText(d.MCStorageSize(), MCStorageSizeToStr(d.MCStorageSize())));
    Line(r, N_("Количество уведомлений в очереди: "), Num(d.MessageCount()));
}

void TfmFNKTN2::ShowExchangeStatus(TReportLines &r, TDriver &d)
{
    Line(r, N_("Состояние передачи уведомлений   : "), CodeAndText(d.MessageState(), MessageStateToStr(d.MessageState())));
    Line(r, N_("Количество уведомлений в очереди : "), Num(d.MessageCount()));
    Line(r, N_("Номер текущего уведомления       : "), Num(d.MessageNumber()));
    // Date and time are added into one value; a zero sum prints the receipt text instead of a
    // date.
    const double moment = d.Date() + d.Time();
    if (moment != 0)
        Line(r, N_("Дата и время текущего уведомления: "), DateTimeToStr(moment));
    else
        Line(r, N_("Дата и время текущего уведомления: "), GetRes(N_("на все уведомления получена квитанция")));
    Line(r, N_("Заполн. обл. хранения уведомлений  : "), Num(d.FreeMemorySize()) + QStringLiteral("%"));
}

void TfmFNKTN2::ShowBeginRead(TReportLines &r, TDriver &d)
{
    Line(r, N_("Количество уведомлений    : "), Num(d.NotificationCount()));
    Line(r, N_("Номер первого уведомления : "), Num(d.NotificationNumber()));
    Line(r, N_("Размер первого уведомления: "), Num(d.NotificationSize()));
}

void TfmFNKTN2::ShowBlock(TReportLines &r, TDriver &d)
{
    Line(r, N_("Номер текущего уведомления   : "), Num(d.NotificationNumber()));
    Line(r, N_("Смещение текущего уведомления: "), Num(d.DataOffset()));
    Line(r, N_("Размер текущего уведомления  : "), Num(d.NotificationSize()));
    Line(r, N_("Блок данных                  : "), QStringLiteral("\n") + StrToHex(d.DataBlock()));
}

TfmFNKTN2::TNotificationText TfmFNKTN2::ReadNotification(const std::function<TNotificationBlock()> &Read)
{
    // ReadNotificationBlocks fills the number and data from the blocks Read returns. A whole read
    // adds the CRC of the data, a broken read zeroes the number, and any other outcome keeps the
    // number with checksum 0.
    TNotificationText n;
    const TNotificationRead read = ReadNotificationBlocks(Read, &n.Number, &n.Data);
    if (read == TNotificationRead::Whole)
        n.CheckSum = TFNNotificationArchive::GetCRC(n.Data);
    else if (read == TNotificationRead::Broken)
        n.Number = 0;
    return n;
}

TfmFNKTN2::TNotificationText TfmFNKTN2::ReadNotification(TDriver &d)
{
    // Each call reads one block; the block's fields come from the driver only when the command
    // returned 0, otherwise just its Result is set.
    return ReadNotification([&d] {
        TNotificationBlock block;
        block.Result = d.FNReadNotificationBlock();
        if (block.Result == 0) {
            block.Offset = d.DataOffset();
            block.Size = d.NotificationSize();
            block.Number = d.NotificationNumber();
            block.Data = StringToBytes(d.DataBlock());
        }
        return block;
    });
}

void TfmFNKTN2::btnReadNotificationClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        const TNotificationText n = ReadNotification(d);
        Line(r, N_("Уведомление: "), Num(n.Number));
        Line(r, N_("CRC: "), Num(n.CheckSum));
        Line(r, N_("Данные:"), QString());
        r.AddPlain(StrToHex(n.Data));
        // Filling the confirm fields lets "Подтвердить выгрузку" send this notification's number
        // and CRC next; after a broken read both are 0.
        edtNotificationNumber->setText(Num(n.Number));
        edtCheckSum->setText(Num(n.CheckSum));
    });
}
