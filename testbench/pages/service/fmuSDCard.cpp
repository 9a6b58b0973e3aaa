/*
 * Writes a chosen loader or firmware file to the register's card block by block through the
 * driver, and formats the card by sending a fixed command. A file button asks for a path and
 * passes it to WriteFile. WriteFile's body runs inside a page loop that processes events after
 * each block. That lets the stop button set FStopped, which the body checks after each block.
 * Progress reaches the bar and its label through ShowProgress. The result label shows success from
 * the body, or the driver's error text from the loop's final step, which also disables the stop
 * button again.
 */
#include "testbench/pages/service/fmuSDCard.h"

#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPageLoop.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

using B = TButton<TfmSDCard>;

const B kButtons[] = {
    B("btnLoadLoader", N_("Загрузить файл загрузчика на SD-карту...")).Click(&TfmSDCard::LoadLoaderClick),
    B("btnLoadFirmware", N_("Загрузить файл прошивки на SD-карту...")).Click(&TfmSDCard::LoadFirmwareClick),
    B("btnFormat", N_("Отформатировать SD-карту")).Click(&TfmSDCard::FormatClick),
    B("btnStop", N_("Прервать")).Into(&TfmSDCard::btnStop).Click(&TfmSDCard::StopClick),
};

// Sent unchanged through SendCommand by FormatClick, and its result goes through Check.
const QByteArray kFormatCommand = QByteArrayLiteral("\xFE\x04\x00\x00\x00\x00");

} // namespace

TfmSDCard::TfmSDCard(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("SD-карта"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->hide();
    const std::vector<QPushButton *> buttons = MakeButtons(this, kButtons);
    SetPageLayout(this, Column({ButtonColumnOf(buttons), pbProgress, lblProgress, lblResult, Stretch()}));
    // The page starts at zero percent with the stop button disabled, since no write is running.
    ShowProgress(0);
    HoldDisabled(btnStop, true);
}

void TfmSDCard::ShowProgress(int Percent)
{
    // Clamps to the bar's maximum of 100, and the label text is built from the bar's value after
    // clamping, so both always show the same number.
    pbProgress->setValue(std::min(Percent, pbProgress->maximum()));
    lblProgress->setText(GetRes("Загрузка: ") + QString::number(pbProgress->value()) + QLatin1Char('%'));
}

void TfmSDCard::LoadLoaderClick() { ChooseAndWrite(kLoaderFile); }

void TfmSDCard::LoadFirmwareClick() { ChooseAndWrite(kFirmwareFile); }

void TfmSDCard::ChooseAndWrite(int FileType)
{
    // An empty name writes nothing.
    const QString fileName = AskOpenFileName(this, QStringLiteral("*.bin (*.bin);;*.* (*)"), QString());
    if (!fileName.isEmpty())
        WriteFile(fileName, FileType);
}

void TfmSDCard::FormatClick()
{
    RunOperation([&] { Check(Driver()->SendCommand(kFormatCommand)); });
}

void TfmSDCard::StopClick() { FStopped = true; }

void TfmSDCard::WriteFile(const QString &FileName, int FileType)
{
    // The second callback only sets FStopped, so the body ends at its next check after a block.
    // The third runs after the body to disable the stop button and report a driver error.
    RunPageLoop(
        this, [this] { FStopped = true; },
        [&](TPageLoop &loop) {
            TDriver &d = *Driver();
            Check(d.GetECRStatus());
            // Only for loaders: a version starting with "D.3" gets no closing empty block after
            // the data.
            const bool d3Model = d.ECRSoftVersion().left(3) == QStringLiteral("D.3");
            ShowProgress(0);
            lblResult->hide();
            // Lets the reset bar and the hidden result label repaint before the file is read.
            loop.ProcessEvents();

            d.SetFileType(FileType);
            QFile file(FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EFileError(GetRes("Не удается открыть файл \"%1\"").arg(FileName));
            const QByteArray data = file.readAll();
            const qint64 size = data.size();
            // A file shorter than its type's minimum is refused before any block is sent, for
            // example a loader under 0x7000 bytes.
            const qint64 minimum = FileType == kLoaderFile ? kMinLoaderSize : kMinFirmwareSize;
            if (size < minimum)
                throw EError(FIXED_("Invalid file size"));

            // FStopped is cleared only here, after the checks, so a stop pressed before sending
            // begins has no effect on this write.
            pbProgress->setValue(1);
            FStopped = false;
            HoldDisabled(btnStop, false);
            d.SetBlockNumber(0);
            // Blocks are 128 bytes, and the last one can be shorter. A 0x7010-byte loader goes as
            // 224 full blocks numbered 0 to 223, then block 224 with 16 bytes.
            for (qint64 sent = 0; sent < size; sent += kBlockSize) {
                // The chunk is converted from Cp1251 bytes so it reaches SetBlockData as text.
                d.SetBlockData(Cp1251ToString(data.mid(sent, kBlockSize)));
                Check(d.LoadBlockOnSDCard());
                d.SetBlockNumber(d.BlockNumber() + 1);
                const qint64 done = std::min(sent + kBlockSize, size);
                // For a 28672-byte loader, after block 0 this gives 129*100/28672, which truncates
                // to 0. After the last block it gives 100.
                ShowProgress(int((done + 1) * 100 / size));
                // Checked only after a block has been sent and the bar updated, so a stop always
                // lets the current block finish.
                if (FStopped)
                    throw EError(GetRes("Операция отменена"));
                loop.ProcessEvents();
            }
            // A closing empty block follows only when the file is longer than its minimum, and for
            // a loader only when the version does not start with "D.3". A file of exactly the
            // minimum size gets none.
            const bool closingBlock = (FileType == kLoaderFile && !d3Model && size > kMinLoaderSize) ||
                                      (FileType == kFirmwareFile && size > kMinFirmwareSize);
            if (closingBlock) {
                d.SetBlockData(QString());
                Check(d.LoadBlockOnSDCard());
            }
            lblResult->setText(GetRes("Запись прошла успешно"));
            lblResult->show();
        },
        [this] {
            // The error text appears only when the driver's last result code is nonzero. A file or
            // size error left with a zero code can therefore keep the result label hidden.
            HoldDisabled(btnStop, true);
            TDriver &d = *Driver();
            if (d.ResultCode() != 0) {
                lblResult->setText(GetRes("Ошибка: ") + d.ResultCodeDescription());
                lblResult->show();
            }
        });
}
