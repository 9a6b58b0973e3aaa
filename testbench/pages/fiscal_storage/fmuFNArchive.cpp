/*
 * Unloads the fiscal storage's data into files in two ways. Documents of a number range are read
 * one by one by the driver, which then saves them itself. Notifications are read block by block
 * into a TFNNotificationArchive, written to a file by the page, and only then confirmed to the
 * storage one at a time. Both unloadings run inside a TUnloadFrame, and the Stop button sets
 * FStopFlag, which the loops see only because they call processEvents between items. For
 * notifications, ShowProgress fills the first half of the bar while reading and the second half
 * while confirming.
 */
#include "testbench/pages/fiscal_storage/fmuFNArchive.h"

#include "common/BinUtils.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/StrictConvert.h"
#include "common/VersionInfo.h"
#include "common/ui/MessageBoxes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/untFNFileQuestions.h"
#include "testbench/pages/fiscal_storage/untFNNotificationArchive.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace {

using F = TField<TfmFNArchive>;
using B = TButton<TfmFNArchive>;
using P = TProp;

// Table 18, row 1 holds the registration number (field 3) and the storage's number (field 4),
// which SaveNotificationsClick reads for the archive header and the proposed file name.
constexpr int kFiscalTable = 18;
constexpr int kRNMField = 3;
constexpr int kFNSerialField = 4;
// The two model numbers pick where GetFFDVersion reads the format version; they are compared with
// GetModelID as they stand.
constexpr int kModelWithFfdInTable10 = 19;
constexpr int kTypeTwoModelWithoutField29 = 37;

// The spin boxes take 1..2147483647, so the document numbers always fit the int that
// SetDocumentNumber and the progress bar take.
const F kDocumentFields[] = {
    F::Spin(&TfmFNArchive::seFirstDocumentNumber, "seFirstDocumentNumber", N_("Номер первого ФД:"), 1).Range(1, 2147483647),
    F::Spin(&TfmFNArchive::seLastDocumentNumber, "seLastDocumentNumber", N_("Номер последнего ФД:"), 1).Range(1, 2147483647),
    F::Check(&TfmFNArchive::chkIncludeMarkingOnly, "chkIncludeMarkingOnly", N_("Включать только чеки с тегом 1162")).Feeds(P::MarkingOnly),
};

// chkDownloadAll starts checked, so the constructor's UpdateNotificationFields leaves the
// first-number and count edits disabled until it is cleared.
const F kNotificationFields[] = {
    F::Check(&TfmFNArchive::chkDownloadAll, "chkDownloadAll", N_("Выгрузить все уведомления"), true),
    F::Int(&TfmFNArchive::edtFirstNotification, "edtFirstNotification", N_("Номер первого увед.:"), "1"),
    F::Int(&TfmFNArchive::edtNotificationCount, "edtNotificationCount", N_("Кол-во уведомлений:"), "1"),
};

const B kDocumentButtons[] = {
    B("btnReadLastDocument", N_("Прочитать номер последнего ФД")).Click(&TfmFNArchive::ReadLastDocumentClick),
    B("btnSaveArchive", N_("Прочитать и сохранить архив ФН в файл...")).Click(&TfmFNArchive::SaveArchiveClick),
};

const B kNotificationButtons[] = {
    B("btnQueryNotificationCount", N_("Запросить кол-во уведомлений")).Click(&TfmFNArchive::QueryNotificationCountClick),
    B("btnSaveNotifications", N_("Выгрузить уведомления в файл...")).Click(&TfmFNArchive::SaveNotificationsClick),
};

// Into stores the button in btnStop, which the constructor, TUnloadFrame and both save actions
// enable and disable.
const B kStopButtons[] = {
    B("btnStop", N_("Прервать")).Into(&TfmFNArchive::btnStop).Click(&TfmFNArchive::StopClick),
};

// The buttons come back and "Прервать" goes off however an unloading ends.
class TUnloadFrame {
public:
    // The constructor calls EnableButtons(false) and the destructor restores it. Because the
    // destructor also runs during stack unwinding, an early return, a Check failure or CheckStop's
    // throw all restore the page the same way.
    explicit TUnloadFrame(TfmFNArchive &Page) : FPage(Page) { FPage.EnableButtons(false); }
    ~TUnloadFrame()
    {
        FPage.EnableButtons(true);
        FPage.btnStop->setEnabled(false);
    }
    TUnloadFrame(const TUnloadFrame &) = delete;
    TUnloadFrame &operator=(const TUnloadFrame &) = delete;

private:
    TfmFNArchive &FPage;
};

} // namespace

TfmFNArchive::TfmFNArchive(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Архив ФН"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    lblPercent = new QLabel(QStringLiteral("0%"), this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    SetPageLayout(this, Column({Group(N_("Выгрузка архива ФН (для ЦРПТ)"),
                                      Column({FieldGrid(this, kDocumentFields), ButtonRow(this, kDocumentButtons)}), "gbArchive"),
                                Group(N_("Отчет о реализации маркированного товара (ФФД 1.2)"),
                                      Column({FieldGrid(this, kNotificationFields), ButtonRow(this, kNotificationButtons)}),
                                      "gbNotifications"),
                                Row({{Progress, 1}, lblPercent}), ButtonRow(this, kStopButtons), Stretch()}));
    // Stop stays off until an unloading is under way.
    btnStop->setEnabled(false);
    connect(chkDownloadAll, &QCheckBox::toggled, this, &TfmFNArchive::UpdateNotificationFields);
    UpdateNotificationFields();
}

void TfmFNArchive::UpdatePage() { UpdateNotificationFields(); }

void TfmFNArchive::UpdateNotificationFields()
{
    edtFirstNotification->setEnabled(!chkDownloadAll->isChecked());
    edtNotificationCount->setEnabled(!chkDownloadAll->isChecked());
}

// Rounds to the nearest whole percent, with exact halves going to the even neighbour. For example,
// 1 of 8 gives 100/8 = 12 rem 4; twice the remainder is 8, equal to Maximum, and 12 is even, so
// 12. By contrast, 3 of 8 gives 37 rem 4; 37 is odd, so 38. A zero or negative Maximum gives no
// value, which callers show as 0%.
std::optional<int> TfmFNArchive::Percentage(qint64 Position, qint64 Maximum)
{
    if (Maximum <= 0)
        return std::nullopt;
    const qint64 scaled = Position * 100;
    qint64 whole = scaled / Maximum;
    const qint64 twice = (scaled % Maximum) * 2;
    if (twice > Maximum || (twice == Maximum && whole % 2 != 0))
        ++whole;
    return int(whole);
}

// For example, serial "123" with documents 1 to 25 gives "Arc_0000000000000123_01_25". Numbers
// wider than the padding are written in full.
QString TfmFNArchive::ArchiveFileName(const QString &FNSerial, qint64 First, qint64 Last)
{
    const qint64 serial = StrToInt64Strict(FNSerial.trimmed());
    return QStringLiteral("Arc_%1_%2_%3")
        .arg(serial, 16, 10, QLatin1Char('0'))
        .arg(First, 2, 10, QLatin1Char('0'))
        .arg(Last, 2, 10, QLatin1Char('0'));
}

void TfmFNArchive::ShowProgress(qint64 Position, qint64 Maximum)
{
    // QProgressBar takes int, so both values are clamped into 0..INT32_MAX; a negative position
    // shows as 0.
    Progress->setMaximum(int(std::clamp<qint64>(Maximum, 0, INT32_MAX)));
    Progress->setValue(int(std::clamp<qint64>(Position, 0, INT32_MAX)));
    const std::optional<int> percent = Percentage(Position, Maximum);
    lblPercent->setText(QString::number(percent.value_or(0)) + QLatin1Char('%'));
}

// This only sets the flag; a running loop notices it at its next check after processEvents
// delivers the click.
void TfmFNArchive::StopClick() { FStopFlag = true; }

// Throwing ends the unloading through the same path as a driver failure, so TUnloadFrame still
// restores the buttons.
void TfmFNArchive::CheckStop()
{
    if (FStopFlag)
        throw EError(GetRes("Прервано пользователем"));
}

void TfmFNArchive::ReadLastDocumentClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Check(d.FNGetStatus());
        seLastDocumentNumber->setValue(d.DocumentNumber());
    });
}

// The file name is asked before the range is checked or the reading starts. Cancelling the dialog
// returns with nothing read, and a reversed range raises only after a name was chosen.
void TfmFNArchive::SaveArchiveClick()
{
    RunGuarded([this] {
        TUnloadFrame frame(*this);
        TDriver &d = *Driver();
        Check(d.FNGetStatus());
        const qint64 first = seFirstDocumentNumber->value(), last = seLastDocumentNumber->value();
        const TSaveChoice choice = AskSaveFileAs(this, GetRes("Отчет о считывании ФД (*.crpt);;Отчет о считывании ФД (*.txt)"),
                                                 QString(), ArchiveFileName(d.SerialNumber(), first, last));
        if (choice.FileName.isEmpty())
            return;
        if (last < first)
            throw EError(GetRes("Номер последнего документа не может быть меньше номера первого документа"));
        // Resets the bar to the range width before the first document is read.
        ShowProgress(0, last - first);
        Check(d.ResetECR());
        Check(d.FNBeginReadArchive());
        btnStop->setEnabled(true);
        // The flag is cleared only now, so a Stop click left over from an earlier run does not end
        // this one.
        FStopFlag = false;
        for (qint64 number = first; number <= last; ++number) {
            if (FStopFlag)
                return; // stopped: no file, no message
            d.SetDocumentNumber(int(number));
            Check(d.FNReadArchiveItem());
            Progress->setMaximum(int(last - first));
            Progress->setValue(int(number - first));
            // The label counts the document just read. For example, documents 1..4 show 25% after
            // document 1 and 100% after document 4.
            lblPercent->setText(QString::number(Percentage(number - first + 1, last - first + 1).value_or(0)) + QLatin1Char('%'));
            QCoreApplication::processEvents();
        }
        // Filter 2, the second entry, selects the text report with archive type 1; any other
        // filter gives .crpt and type 0. The extension is always appended to the chosen name.
        const bool text = choice.FilterIndex == 2;
        d.SetFileName(choice.FileName + (text ? QStringLiteral(".txt") : QStringLiteral(".crpt")));
        d.SetFNArchiveType(text ? 1 : 0);
        d.SetMarkingOnly(chkIncludeMarkingOnly->isChecked());
        Check(d.FNSaveArchive());
        ShowInfoBox(GetRes("Архив ФН"), GetRes("Файл успешно сохранен"));
    });
}

void TfmFNArchive::QueryNotificationCountClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Check(d.FNBeginReadNotifications());
        edtFirstNotification->setText(QString::number(d.NotificationNumber()));
        edtNotificationCount->setText(QString::number(d.NotificationCount()));
    });
}

// Model 19 keeps the version in table 10 field 4. Type-2 models other than 37 keep it in table 10
// field 29. All others keep it in table 17 field 17, each in row 1.
int TfmFNArchive::GetFFDVersion(TDriver &d)
{
    const int model = d.GetModelID();
    if (model == kModelWithFfdInTable10)
        return d.ReadTableInt(10, 1, 4);
    if (d.IsModelType2() && model != kTypeTwoModelWithoutField29)
        return d.ReadTableInt(10, 1, 29);
    return d.ReadTableInt(17, 1, 17);
}

// Each call of the lambda reads one block; offset, size, number and data are taken from the driver
// only when the block read returned 0, so a failed block carries just its result code.
bool TfmFNArchive::ReadNotification(TDriver &d, int *Number, QByteArray *Data)
{
    return ReadWholeNotification(
        [&d] {
            TNotificationBlock block;
            block.Result = d.FNReadNotificationBlock();
            if (block.Result == 0) {
                block.Offset = d.DataOffset();
                block.Size = d.NotificationSize();
                block.Number = d.NotificationNumber();
                block.Data = StringToBytes(d.DataBlock());
            }
            return block;
        },
        Number, Data);
}

void TfmFNArchive::ReadNotifications(TDriver &d, TFNNotificationArchive &Archive, bool All, qint64 First, qint64 Count)
{
    lblPercent->setText(QStringLiteral("0%"));
    Progress->setValue(0);
    FStopFlag = false;
    Check(d.FNBeginReadNotifications());
    // With a start before the storage's first number, the gap is taken off the count. For example,
    // First 5, Count 10 and first available 8 gives 10 - 3 = 7, which are numbers 8..14.
    qint64 count = Count;
    if (All)
        count = d.NotificationCount();
    else if (First < d.NotificationNumber())
        count -= d.NotificationNumber() - First;
    // Nothing asked for (the range lies before the first notification there is): nothing is read.
    if (count <= 0)
        return;
    // The bar spans twice the count: reading fills the first half, and SaveNotificationsClick's
    // confirmations fill the second.
    const qint64 maximum = count * 2;
    qint64 position = 0;
    int number = 0;
    QByteArray data;
    while (ReadNotification(d, &number, &data)) {
        // A start after the first available number is reached by skipping the lower numbers;
        // skipped ones do not advance the bar.
        if (!All && number < First)
            continue;
        Archive.Add(number, data);
        ShowProgress(++position, maximum);
        // The count check comes before CheckStop, so reading the last wanted notification ends the
        // loop even if Stop was pressed.
        if (qint64(Archive.Notifications().size()) >= count)
            break;
        CheckStop();
        QCoreApplication::processEvents();
    }
}

void TfmFNArchive::SaveNotificationsClick()
{
    RunGuarded([this] {
        TUnloadFrame frame(*this);
        // Unlike the document unloading, Stop is enabled before anything is read, so it also
        // covers the reading phase.
        btnStop->setEnabled(true);
        TDriver &d = *Driver();
        // The numbers are read before anything is asked of the storage.
        const bool all = chkDownloadAll->isChecked();
        const qint64 first = all ? 0 : FieldValue(edtFirstNotification).toLongLong();
        const qint64 count = all ? 0 : FieldValue(edtNotificationCount).toLongLong();
        const QString fnSerial = d.ReadTableStr(kFiscalTable, 1, kFNSerialField);
        const int ffd = GetFFDVersion(d);
        const QString rnm = d.ReadTableStr(kFiscalTable, 1, kRNMField);
        TFNNotificationArchive archive(QStringLiteral("OSKARI-WORKS: Tarvel ") + GetFileVersionInfoStr(), ffd, fnSerial, rnm);
        ReadNotifications(d, archive, all, first, count);
        const auto &read = archive.Notifications();
        // Nothing read means no dialog and no message.
        if (read.empty())
            return;
        const QString proposed = fnSerial.trimmed() + QLatin1Char('_') + QString::number(read.front().Number) + QLatin1Char('_')
            + QString::number(read.back().Number);
        const TSaveChoice choice = AskSaveFileAs(this, GetRes("Уведомления (*.crpt2);;Все файлы (*.*)"), QStringLiteral("crpt2"), proposed);
        // Cancelling here leaves every read notification unconfirmed in the storage.
        if (choice.FileName.isEmpty())
            return;
        // Only a file written whole is confirmed: a failure here raises before any confirmation.
        archive.SaveToFile(choice.FileName);
        const qint64 maximum = qint64(read.size()) * 2;
        // Starts at the half already filled by the reading.
        qint64 position = qint64(read.size());
        for (const TNotification &n : read) {
            d.SetNotificationNumber(n.Number);
            // Each confirmation carries the CRC of the data as written to the file. A stop or
            // failure partway through leaves the remaining notifications unconfirmed and shows no
            // success message.
            d.SetCheckSum(TFNNotificationArchive::GetCRC(n.Data));
            Check(d.FNConfirmNotificationRead());
            ShowProgress(++position, maximum);
            CheckStop();
            QCoreApplication::processEvents();
        }
        ShowInfoBox(GetRes("Архив ФН"), GetRes("Файл успешно сохранен"));
    });
}
