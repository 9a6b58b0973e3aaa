/*
 * Reads memory dumps in two ways. The block buttons let the user request a dump, then fetch and
 * show one block at a time as hex lines. Download requests the dump on the calling thread, then a
 * TPageWorker fetches every block on its thread and appends each to FDump. A display callback
 * shows progress every 500 ms. OnCompleted hides the progress and reports the first error. View
 * and Save read FDump afterwards.
 */
#include "testbench/pages/service/fmuReadDump.h"

#include "common/BinUtils.h"
#include "common/CodePage.h"
#include "common/LangUtils.h"
#include "common/ui/MessageBoxes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPageWorker.h"

#include <QComboBox>
#include <QFont>
#include <QMutexLocker>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

using Page = TfmReadDump;
using F = TField<Page>;
using B = TButton<Page>;
using P = TProp;
using M = TMethod;

constexpr int kProgressIntervalMs = 500;
constexpr int kBytesPerLine = 16;

TItems DeviceItems()
{
    // The number beside each caption is the value fed to DeviceCode.
    return {TItem(N_("00h Стационарная проверка ФП"), 0x00),
            TItem(N_("01h Накопитель ФП1"), 0x01),
            TItem(N_("02h Накопитель ФП2"), 0x02),
            TItem(N_("03h Часы"), 0x03),
            TItem(N_("04h Энергонезависимая память"), 0x04),
            TItem(N_("05h Процессор ФП / Память программ ФП"), 0x05),
            TItem(N_("06h Память программ"), 0x06),
            TItem(N_("07h Оперативная память"), 0x07),
            TItem(N_("08h Образ файловой системы"), 0x08),
            TItem(N_("09h Образ uLinux"), 0x09),
            TItem(N_("0Ah Исполняемый файл ПО"), 0x0A),
            TItem(N_("86h Память программ КЯ"), 0x86)};
}

const F kFields[] = {
    F::List(&Page::cbDeviceCode, "cbDeviceCode", N_("Устройство:"), DeviceItems()).Feeds(P::DeviceCode),
};

const F kBlockFields[] = {
    F::Output(&Page::edtBlockCount, "edtBlockCount", N_("Количество блоков данных:")),
    F::Output(&Page::edtBlockNumber, "edtBlockNumber", N_("Номер блока данных:")),
};

const B kBlockButtons[] = {
    B("btnDampRequest", N_("Запрос дампа")).Writes({P::DeviceCode}).Calls(M::DampRequest)
        .Shows(&Page::ShowBlockCount).Then(&Page::ClearBlockCountIfFailed),
    B("btnGetData", N_("Получить данные")).Calls(M::GetData).Shows(&Page::ShowBlock).Then(&Page::ClearBlockNumberIfFailed),
    B("btnInterruptDataStream", N_("Прервать выдачу данных")).Calls(M::InterruptDataStream),
};

const B kAllButtons[] = {
    B("btnDownload", N_("Закачать данные")).Into(&Page::btnDownload).Click(&Page::DownloadClick),
    B("btnStop", N_("Прервать")).Into(&Page::btnStop).Click(&Page::StopClick),
    B("btnView", N_("Посмотреть...")).Click(&Page::ViewClick),
    B("btnSave", N_("Сохранить")).Click(&Page::SaveClick),
};

} // namespace

TfmReadDump::TfmReadDump(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Дамп"));
    memData = new QPlainTextEdit(this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setReadOnly(true);
    memData->setFont(QFont(QStringLiteral("Courier New"), 10));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->hide();
    lblReceived = new QLabel(this);
    lblReceived->setObjectName(QStringLiteral("lblReceived"));
    lblReceived->hide();
    const std::vector<QPushButton *> blockButtons = MakeButtons(this, kBlockButtons);
    const std::vector<QPushButton *> allButtons = MakeButtons(this, kAllButtons);
    SetPageLayout(this, Column({FieldGrid(this, kFields),
                                Group(N_("Поблочный доступ"), Row({{Column({FieldGrid(this, kBlockFields), {memData, 1}}), 1},
                                                                   ButtonColumnOf(blockButtons)})),
                                Group(N_("Загрузка всех блоков"), Column({ButtonRowOf(allButtons), pbProgress, lblReceived}))}));
    // Index 0 is selected so the device field starts on the first item.
    cbDeviceCode->setCurrentIndex(0);

    // While the download runs, every other button of the page stays off: the worker uses the
    // driver and fills the dump, which the others would read or restart.
    std::vector<QWidget *> locked(blockButtons.begin(), blockButtons.end());
    for (QPushButton *b : allButtons)
        if (b != btnDownload && b != btnStop)
            locked.push_back(b);
    FWorker = std::make_unique<TPageWorker>(this, btnDownload, btnStop, locked);
    FWorker->SetDisplay(kProgressIntervalMs, [this] { UpdateProgress(); });
}

// The worker writes the page's dump: it is stopped and waited for before anything of the page goes.
TfmReadDump::~TfmReadDump() { FWorker.reset(); }

bool TfmReadDump::Downloading() const { return FWorker->Running(); }

void TfmReadDump::ShowBlockCount(TDriver &d) { edtBlockCount->setText(QString::number(d.DataBlockNumber())); }

void TfmReadDump::ClearBlockCountIfFailed()
{
    if (Driver()->ResultCode() != 0)
        edtBlockCount->clear();
}

void TfmReadDump::ShowBlock(TDriver &d)
{
    memData->clear();
    edtBlockNumber->setText(QString::number(d.DataBlockNumber()));
    // The block arrives as text, and StringToCp1251 turns it back into bytes before the hex view.
    const QByteArray block = StringToCp1251(d.DataBlock());
    // Sixteen bytes per line, each line ending in a space: a 40-byte block gives lines of 16, 16
    // and 8 bytes.
    for (qsizetype at = 0; at < block.size(); at += kBytesPerLine)
        memData->appendPlainText(StrToHex(block.mid(at, kBytesPerLine)) + QLatin1Char(' '));
}

void TfmReadDump::ClearBlockNumberIfFailed()
{
    if (Driver()->ResultCode() != 0) {
        memData->clear();
        edtBlockNumber->clear();
    }
}

void TfmReadDump::DownloadClick()
{
    int count = 0;
    bool started = false;
    RunOperation([&] {
        TDriver &d = *Driver();
        WriteFields(this, d, {P::DeviceCode});
        Check(d.DampRequest());
        count = d.DataBlockNumber();
        started = true;
    });
    // started is set only after the checked request, so on failure the previous dump and progress
    // stay as they were and no worker starts.
    if (!started)
        return;
    FBlockCount = count;
    FDump.clear();
    FReceived = 0;
    FLastResult = 0;
    FLastResultText.clear();
    // The maximum is at least 1: with a count of 0, the range 0..0 would turn the bar into a busy
    // indicator.
    pbProgress->setRange(0, std::max(1, count));
    pbProgress->setValue(0);
    pbProgress->show();
    lblReceived->show();
    UpdateProgress();
    // The worker keeps its own reference to the driver object for as long as it runs.
    std::shared_ptr<TDriver> driver = DriverRef();
    FWorker->Start(
        [this, driver, count](const TNotifyThread &Thread) {
            // Blocks are counted from 1. The loop ends at count, when Stop terminates the thread,
            // or at the first error; a count of 0 fetches nothing.
            for (int i = 1; i <= count && !Thread.Terminated(); ++i) {
                // The lock covers one GetData and its DataBlock read, so the block read belongs to
                // that call.
                QMutexLocker lock(&driver->mutex());
                // A nonzero result is kept for OnCompleted and ends the loop; blocks already
                // received stay in FDump.
                if (const int rc = driver->GetData()) {
                    FLastResult = rc;
                    FLastResultText = driver->ResultCodeDescription();
                    break;
                }
                FDump += StringToCp1251(driver->DataBlock());
                FReceived = i;
            }
            // The stream is interrupted after all blocks or after Stop, but not after an error.
            if (FLastResult == 0)
                driver->InterruptDataStream();
        },
        [this] { OnCompleted(); });
}

void TfmReadDump::StopClick() { FWorker->Stop(); }

void TfmReadDump::UpdateProgress()
{
    // FReceived is atomic because the worker writes it while this display step reads it.
    pbProgress->setValue(FReceived);
    lblReceived->setText(GetRes("Получено блоков: %d").replace(QStringLiteral("%d"), QString::number(FReceived)));
}

void TfmReadDump::OnCompleted()
{
    pbProgress->hide();
    lblReceived->hide();
    if (FLastResult != 0)
        ShowWarningBox(ApplicationTitle(), GetRes("Ошибка %d: %s").replace(QStringLiteral("%d"), QString::number(FLastResult))
                                               .replace(QStringLiteral("%s"), FLastResultText) + QStringLiteral("\n\r"));
}

void TfmReadDump::ViewClick()
{
    TDeviceRec device;
    // Device code and description are read from the driver when the viewer opens.
    device.Code = Driver()->DeviceCode();
    device.Description = Driver()->DeviceCodeDescription();
    ShowDumpDlg(this, FDump, device);
}

void TfmReadDump::SaveClick()
{
    // SaveDumpToFile throws EFileError on failure, so it runs guarded.
    RunGuarded([this] { SaveDumpToFile(this, FDump); });
}
