/*
 * Backs the storage-data page. Fields and buttons come from tables that the page kit turns into
 * widgets bound to members, and each button runs one driver action through RunOperation, RunReport
 * or RunGuarded. The text area shows what reads return and also holds the hexadecimal input of the
 * two send actions. Refreshing the list asks for a range, then walks it on a TNotifyThread that
 * fills FDocuments and FProgress while a GUI-thread timer shows progress. ReadingFinished then
 * releases the buttons and builds the tree, and selecting its first row reads that document.
 */
#include "testbench/pages/fiscal_storage/fmuFNData.h"

#include "common/BinUtils.h"
#include "common/DateText.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/NotifyThread.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"
#include "testbench/pages/fiscal_storage/untFNFileQuestions.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using F = TField<TfmFNData>;
using B = TButton<TfmFNData>;
using P = TProp;

// Driver result that ReadWholeTlv takes as the end of the document's data, not as a failure.
constexpr int kNoData = 8;
// Period of the timer that copies FProgress into the label while the worker reads.
constexpr int kProgressMs = 100;
// Reading a document's TLV stops at this size too.
constexpr qsizetype kMaxTlvBytes = 64 * 1024;

// Each field names the driver property it feeds. WriteFields copies only the properties an action
// lists, so the number reaches the driver just for actions that ask for P::DocumentNumber. The
// range spans all unsigned 32-bit numbers.
const F kFields[] = {
    F::Int(&TfmFNData::edtDocumentNumber, "edtDocumentNumber", N_("№Док."), "0").Feeds(P::DocumentNumber)
        .Range(0, 0xFFFFFFFFLL).Keys("[0-9]*"),
    F::Check(&TfmFNData::chbShowTag, "chbShowTag", N_("Показ. номера тегов"), true).Feeds(P::ShowTagNumber),
};

// Only the refresh button is also kept in a member (Into), because the page relabels it as the
// stop button and keeps it enabled while the others are held.
const B kButtons[] = {
    B("btnRequestFiscalDocumentTLV", N_("Запросить фиск. документ в TLV ")).Click(&TfmFNData::RequestFiscalDocumentTLVClick),
    B("btnReadFiscalDocumentTLV", N_("Прочитать весь фиск. док. в TLV")).Click(&TfmFNData::ReadFiscalDocumentTLVClick),
    B("btnSendTLV", N_("Передать данные TLV")).Click(&TfmFNData::SendTLVClick),
    B("btnSendTLVOperation", N_("ПередатьTLV прив. к операции")).Click(&TfmFNData::SendTLVOperationClick),
    B("btnReadDocument", N_("Прочитать фиск. документ")).Click(&TfmFNData::ReadDocumentClick),
    B("btnPrintDocument", N_("Прочитать и распечатать ФД")).Click(&TfmFNData::PrintDocumentClick),
    B("btnReadLastDocument", N_("Прочитать последний документ")).Click(&TfmFNData::ReadLastDocumentClick),
    B("btnPrintLastDocument", N_("Распечатать последний документ")).Click(&TfmFNData::PrintLastDocumentClick),
    B("btnSave", N_("Сохранить в файл...")).Click(&TfmFNData::SaveClick),
    B("btnRefresh", N_("Обновить список")).Into(&TfmFNData::btnRefresh).Click(&TfmFNData::RefreshClick),
};

// The four types that FNDocumentTypeToStr names as receipts, strict forms and their corrections.
// Other types get no Summ1 read and a dash in the amount column.
bool HasAmount(int DocType) { return DocType == 3 || DocType == 4 || DocType == 31 || DocType == 41; }

} // namespace

// The (type, operation) pair is looked up first. With no match, for example type 3 with operation
// 0, the plain type name is used, and an unknown type gives "неизв.". SessionNumber is used only
// by types 2 and 5.
QString FNDocumentTypeToStr(int DocType, int CheckType, int SessionNumber)
{
    // Receipts and strict forms with their operation, each a phrase of its own.
    struct TOperationName {
        int DocType;
        int CheckType;
        const char *Text;
    };
    static const TOperationName operations[] = {
        {3, 1, N_("чек прихода")},       {3, 2, N_("чек возвр. прихода")},       {3, 3, N_("чек расхода")},
        {3, 4, N_("чек возвр. расхода")}, {4, 1, N_("БСО прихода")},              {4, 2, N_("БСО возвр. прихода")},
        {4, 3, N_("БСО расхода")},        {4, 4, N_("БСО возвр. расхода")},       {31, 1, N_("чек корр. прихода")},
        {31, 2, N_("чек корр. возвр. прихода")}, {31, 3, N_("чек корр. расхода")}, {31, 4, N_("чек корр. возвр. расхода")},
        {41, 1, N_("БСО корр. прихода")}, {41, 2, N_("БСО корр. возвр. прихода")}, {41, 3, N_("БСО корр. расхода")},
        {41, 4, N_("БСО корр. возвр. расхода")},
    };
    for (const TOperationName &o : operations)
        if (o.DocType == DocType && o.CheckType == CheckType)
            return GetRes(o.Text);
    switch (DocType) {
    case 1: return GetRes("регистрация ФН");
    // FormatArgs fills %d, so type 2 with session 3 gives "откр. смены №3".
    case 2: return FormatArgs(GetRes("откр. смены №%d"), {QString::number(SessionNumber)});
    case 3: return GetRes("чек");
    case 4: return GetRes("БСО");
    case 5: return FormatArgs(GetRes("закр. смены №%d"), {QString::number(SessionNumber)});
    case 6: return GetRes("закр. фн");
    case 7: return GetRes("подтв. оператора");
    case 11: return GetRes("изм. парам. регистрации");
    case 21: return GetRes("отч. о тек. сост. расч.");
    case 31: return GetRes("чек корр.");
    case 41: return GetRes("БСО корр.");
    default: return GetRes("неизв.");
    }
}

TfmFNData::TfmFNData(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Данные"));
    lblDocuments = new QLabel(GetRes("Все документы в ФН:"), this);
    lblDocuments->setObjectName(QStringLiteral("lblDocuments"));
    lvDocuments = new QTreeWidget(this);
    lvDocuments->setObjectName(QStringLiteral("lvDocuments"));
    lvDocuments->setRootIsDecorated(false);
    lvDocuments->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDocuments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDocuments->setHeaderLabels({GetRes("№"), GetRes("Дата"), GetRes("Тип"), GetRes("Сумма"), GetRes("ФП")});
    lblDocuments->setBuddy(lvDocuments);
    auto *dataLabel = new QLabel(GetRes("Данные TLV (HEX):"), this);
    QPlainTextEdit *memo = ReportArea(this, &TfmFNData::Memo);
    memo->setReadOnly(false); // also the input of the sending actions
    dataLabel->setBuddy(memo);
    SetPageLayout(this, Row({{Column({FieldRow(this, kFields), dataLabel, {memo, 2}, lblDocuments, {lvDocuments, 1}}), 1},
                             ButtonColumn(this, kButtons)}));

    // Selecting a row puts its number into the field and reads that document. This is ignored
    // while the worker reads, and a null item (the list being cleared) does nothing.
    connect(lvDocuments, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item || FInReadingState)
            return;
        // The number comes from UserRole, set by FillList, not from the column text.
        edtDocumentNumber->setText(item->data(0, Qt::UserRole).toString());
        RunOperation([this] { ReadTLVDoc(); });
    });
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(kProgressMs);
    connect(FProgressTimer, &QTimer::timeout, this, &TfmFNData::ShowReadingState);
}

TfmFNData::~TfmFNData()
{
    // The flag is raised first, so the worker loop leaves at its next check and the reset does not
    // wait for the whole range.
    FStopFlag = true;
    FThread.reset(); // joins the worker; its completion is dropped
}

void TfmFNData::RequestFiscalDocumentTLVClick()
{
    // Writes the number, asks the storage for the document's TLV, and reports the type and data
    // length the driver then holds.
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        WriteFields(this, d, {P::DocumentNumber});
        Check(d.FNRequestFiscalDocumentTLV());
        r.AddPlain(QStringLiteral("%1: %2").arg(GetRes("Тип документа")).arg(d.DocumentType()));
        r.AddPlain(QStringLiteral("%1: %2").arg(GetRes("Длина док-та")).arg(d.DataLength()));
    });
}

void ReadWholeTlv(const std::function<int(QString *Block)> &Read, QString *Hex)
{
    Hex->clear();
    qsizetype bytes = 0;
    // The limits are checked before each read, so bytes can pass kMaxTlvBytes by one block before
    // the next pass stops it.
    for (int reads = 0;; ++reads) {
        if (reads >= kMaxTlvReads || bytes > kMaxTlvBytes)
            throw EError(FormatArgs(GetRes("Чтение документа остановлено: нет конца данных после %d байт"), {QString::number(bytes)}));
        QString block;
        const int rc = Read(&block);
        if (rc == kNoData)
            return;
        // Any other non-zero result throws here, leaving in *Hex the tags read so far.
        Check(rc);
        if (block.isEmpty())
            return;
        // Counts characters of the 8-bit text, one per byte.
        bytes += block.size();
        *Hex += StrToHex(block) + QLatin1Char(' ');
    }
}

// The document's TLV, tag after tag, on one line.
void TfmFNData::ReadFiscalDocumentTLVClick()
{
    RunOperation([this] {
        Memo->clear();
        TDriver &d = *Driver();
        WriteFields(this, d, {P::DocumentNumber});
        QString text;
        // On an error the text read so far is still shown before the exception goes on to
        // RunOperation.
        try {
            ReadWholeTlv(
                [&d](QString *block) {
                    const int rc = d.FNReadFiscalDocumentTLV();
                    *block = d.TLVData();
                    return rc;
                },
                &text);
        } catch (...) {
            Memo->setPlainText(text);
            throw;
        }
        Memo->setPlainText(text);
    });
}

void TfmFNData::SendTLV(bool ToOperation)
{
    RunOperation([this, ToOperation] {
        TDriver &d = *Driver();
        // The area's hexadecimal text becomes the driver's TLV data. ToOperation picks the send
        // that is bound to the operation.
        d.SetTLVData(HexToStr(Memo->toPlainText()));
        Check(ToOperation ? d.FNSendTLVOperation() : d.FNSendTLV());
    });
}

void TfmFNData::SendTLVClick() { SendTLV(false); }
void TfmFNData::SendTLVOperationClick() { SendTLV(true); }

// The text of a document replaces the area only when the storage gave it: after a failure the
// area stays empty (the result panel shows the code).
void TfmFNData::ReadTLVDoc()
{
    Memo->clear();
    TDriver &d = *Driver();
    // The request type is reset to 0 before the fields are written. The tag box and the number
    // field then decide which document is read and how it reads.
    d.SetRequestDocumentType(0);
    WriteFields(this, d, {P::ShowTagNumber, P::DocumentNumber});
    if (d.FNGetDocumentAsString() == 0)
        Memo->setPlainText(d.StringForPrinting());
}

void TfmFNData::ReadDocumentClick() { RunOperation([this] { ReadTLVDoc(); }); }

void TfmFNData::PrintDocumentClick()
{
    RunOperation([this] {
        Memo->clear();
        TDriver &d = *Driver();
        d.SetRequestDocumentType(0);
        WriteFields(this, d, {P::ShowTagNumber, P::DocumentNumber});
        // As in ReadTLVDoc, but the storage also prints the document, and the area shows the
        // driver's StringForPrinting after that call.
        if (d.FNPrintDocument() == 0)
            Memo->setPlainText(d.StringForPrinting());
    });
}

void TfmFNData::ReadLastDocumentClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The status gives the last document number. It goes into the field so that ReadTLVDoc
        // writes it, and later actions use it too.
        Check(d.FNGetStatus());
        edtDocumentNumber->setText(UInt32Text(d.DocumentNumber()));
        ReadTLVDoc();
    });
}

void TfmFNData::PrintLastDocumentClick()
{
    RunOperation([this] {
        Memo->clear();
        TDriver &d = *Driver();
        Check(d.FNGetStatus());
        d.SetRequestDocumentType(0);
        // Unlike ReadLastDocumentClick, the number field is neither changed nor written: only the
        // tag box goes to the driver.
        WriteFields(this, d, {P::ShowTagNumber});
        if (d.FNPrintDocument() == 0)
            Memo->setPlainText(d.StringForPrinting());
    });
}

void TfmFNData::SaveClick()
{
    RunGuarded([this] {
        // Suggests "Doc<number>.hex". A cancelled dialog gives an empty name, and then nothing is
        // written.
        const TSaveChoice choice = AskSaveFileAs(this, GetRes("Hex files (*.hex);;Все файлы (*.*)"), QStringLiteral("hex"),
                                                 QStringLiteral("Doc") + edtDocumentNumber->text() + QStringLiteral(".hex"));
        if (!choice.FileName.isEmpty())
            SaveReportLines(choice.FileName, Memo->toPlainText().split(QLatin1Char('\n')));
    });
}

void TfmFNData::RefreshClick()
{
    // While a read runs, this button only raises the stop flag; ReadingFinished restores the page
    // when the worker ends.
    if (FInReadingState) {
        FStopFlag = true;
        return;
    }
    RunGuarded([this] {
        TDriver &d = *Driver();
        Check(d.FNGetStatus());
        const quint32 last = static_cast<quint32>(d.DocumentNumber());
        // The range dialog is offered the last document number from the status.
        const TDocumentRange range = QuerySelectFNDocumentRange(this, int(last));
        if (!range.Accepted)
            return;
        FFirstDocumentNumber = quint32(range.First);
        FLastDocumentNumber = quint32(range.Last);
        lvDocuments->clear();
        FDocuments.clear();
        // The buttons are held and FInReadingState is set before the worker starts, so row
        // selection and other clicks cannot reach the driver during the read.
        HoldButtonsWhileReading(true);
        FInReadingState = true;
        FStopFlag = false;
        FProgress = 0;
        btnRefresh->setText(GetRes("Прервать"));
        ShowReadingState();
        // Any earlier worker is joined before the new one is made.
        FThread.reset();
        // The worker holds its own shared reference, so the driver outlives the worker.
        std::shared_ptr<TDriver> driver = DriverRef();
        const qint64 first = FFirstDocumentNumber, lastNumber = FLastDocumentNumber;
        FThread = TNotifyThread::CreateThread(
            [this, driver, first, lastNumber](TNotifyThread &thread) {
                // Runs from first to last inclusive in 64-bit numbers, so a last of 0xFFFFFFFF
                // still ends. It stops on the flag, on termination, or at the first document the
                // storage cannot find, and keeps what was already read.
                for (qint64 number = first; number <= lastNumber; ++number) {
                    if (FStopFlag || thread.Terminated())
                        break;
                    driver->SetDocumentNumber(static_cast<int>(static_cast<quint32>(number)));
                    if (driver->FNFindDocument() != 0)
                        break;
                    TDocumentRec rec;
                    rec.DocNumber = static_cast<quint32>(number);
                    // Date and time are summed into one value, which FillList converts with
                    // TDateTimeToDateTime.
                    rec.DocDate = driver->Date() + driver->Time();
                    rec.DocType = driver->DocumentType();
                    rec.CheckType = driver->OperationType();
                    rec.DocSum = HasAmount(rec.DocType) ? driver->Summ1() : 0;
                    rec.SessionNumber = driver->SessionNumber();
                    rec.DocFS = driver->FiscalSignAsString();
                    rec.HasOFDTicket = driver->OFDTicketReceived();
                    FDocuments.push_back(rec);
                    // FProgress is atomic because the timer reads it on the GUI thread.
                    FProgress = number;
                }
            },
            this, [this] { ReadingFinished(); });
        FProgressTimer->start();
        // Left enabled so that it can serve as the stop button.
        btnRefresh->setEnabled(true);
        FThread->Start();
    });
}

void TfmFNData::HoldButtonsWhileReading(bool Hold)
{
    // Held, not just disabled: an operation that ends while the worker reads turns the page's
    // buttons back on, but not these.
    if (Hold) {
        // Only buttons enabled at this moment are held and remembered, so the release turns back
        // on just those.
        for (QPushButton *button : findChildren<QPushButton *>())
            if (button != btnRefresh && button->isEnabled()) {
                HoldDisabled(button, true);
                FHeldWhileReading.push_back(button);
            }
    } else {
        for (QPushButton *button : FHeldWhileReading)
            HoldDisabled(button, false);
        FHeldWhileReading.clear();
    }
}

void TfmFNData::ShowReadingState()
{
    const qint64 number = FProgress;
    // Before the first document FProgress is 0 and its place stays empty, giving "Чтение /120";
    // later it reads "Чтение 57/120".
    lblDocuments->setText(FormatArgs(GetRes("Чтение %s/%d"),
                                     {number > 0 ? QString::number(number) : QString(), QString::number(FLastDocumentNumber)}));
}

// Runs when the worker ends: at the end of the range, on a stop, or at a missing document. The
// list is filled last, so the first row is selected with FInReadingState already false and its
// document is read.
void TfmFNData::ReadingFinished()
{
    FProgressTimer->stop();
    FInReadingState = false;
    FStopFlag = false;
    btnRefresh->setText(GetRes("Обновить список"));
    lblDocuments->setText(GetRes("Документы ФН:"));
    HoldButtonsWhileReading(false);
    FillList();
}

void TfmFNData::FillList()
{
    // Appends to the tree, which RefreshClick cleared before the read.
    for (const TDocumentRec &rec : FDocuments) {
        auto *item = new QTreeWidgetItem(lvDocuments);
        item->setText(0, QString::number(rec.DocNumber));
        item->setText(1, TDateTimeToDateTime(rec.DocDate).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        item->setText(2, FNDocumentTypeToStr(rec.DocType, rec.CheckType, rec.SessionNumber));
        item->setText(3, HasAmount(rec.DocType) ? AmountText(rec.DocSum) : QStringLiteral("-"));
        item->setText(4, rec.DocFS);
        item->setData(0, Qt::UserRole, QString::number(rec.DocNumber));
    }
    lvDocuments->header()->resizeSections(QHeaderView::ResizeToContents);
    if (lvDocuments->topLevelItemCount() > 0)
        lvDocuments->setCurrentItem(lvDocuments->topLevelItem(0));
}
