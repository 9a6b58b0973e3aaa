/*
 * Holds one picture, opened from a bitmap file and optionally made black and white in place. It
 * sends the picture to the register's graphics memory in four ways: one row per command, rows in
 * blocks, all rows in one command, or blocks into the 512 buffer. Every load goes through RunLoad,
 * which skips when no picture is held and shows a progress bar counting rows. After a failed
 * command the user is asked whether to go on: row and 512 loads then resend the same piece, while
 * block loads move on. Print buttons only write the line range, flags and scales, then call the
 * print command.
 */
#include "testbench/pages/printing/fmuPrintImage.h"

#include "common/BinUtils.h"
#include "common/Errors.h"
#include "common/ReportLines.h"
#include "common/ui/MessageBoxes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untImageLines.h"
#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPageDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QSpinBox>

namespace {

using T = TfmPrintImage;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

// Cap on the rows sent by "Загрузка изображения", whatever the picture's height.
constexpr int kMaxLoadLineRows = 200;
// Model parameter read after a picture is opened; its value becomes the first line number.
constexpr int kFirstDrawLineParam = 27;
// Bytes kept off the maximum command length before counting how many rows fit in a block.
// kBlock512Overhead does the same for the 512 load.
constexpr int kBlockOverhead = 10;
constexpr int kBlock512Overhead = 12;

const F kFields[] = {
    F::Output(&T::edtImageSize, "edtImageSize", N_("Размер изображения:")),
    F::List(&T::cbGraphBuffer, "cbGraphBuffer", N_("Графический буфер:"),
            IndexItems({N_("Буфер расшир. графики"), N_("Буфер графики 512")})),
    F::Int(&T::edtFirstLineNumber, "edtFirstLineNumber", N_("№ первой строки:"), "1").Feeds(P::FirstLineNumber),
    F::Int(&T::edtLastLineNumber, "edtLastLineNumber", N_("№ посл. строки:"), "200").Feeds(P::LastLineNumber),
    F::Spin(&T::seVertScale, "seVertScale", N_("Коэф. верт. масшт.:"), 1).Range(1, 255).Feeds(P::VertScale),
    F::Spin(&T::seHorizScale, "seHorizScale", N_("Коэф. гориз. масшт.:"), 1).Range(1, 255).Feeds(P::HorizScale),
    ReceiptRibbonBox<T>(),
    JournalRibbonBox<T>(),
    SlipDocumentBox<T>(),
    DelayedPrintBox<T>(),
    SlipCheckBox<T>(),
};

const TFieldRefs kRange = {P::FirstLineNumber, P::LastLineNumber};
const TFieldRefs kScales = {P::VertScale, P::HorizScale};

const B kButtons[] = {
    B("btnOpen", N_("Открыть файл")).Click(&T::btnOpenClick),
    B("btnMonochrome1", N_("Монохромизировать1")).Click(&T::btnMonochrome1Click),
    B("btnMonochrome2", N_("Монохромизировать2")).Click(&T::btnMonochrome2Click),
    B("btnLoad", N_("Загрузка изображения")).Click(&T::btnLoadClick),
    B("btnLoadEx", N_("Расширенная загрузка")).Click(&T::btnLoadExClick),
    B("btnLoadWide", N_("Загрузка одной командой")).Click(&T::btnLoadWideClick),
    B("btnLoad512", N_("Загрузка графики 512")).Click(&T::btnLoad512Click),
    B("btnDraw", N_("Печать изображения")).Writes(kRange).Calls(M::Draw, TResultUse::Ignore),
    B("btnDrawEx", N_("Расширенная печать")).Writes(GraphicsFlags() + kRange).Calls(M::DrawEx, TResultUse::Ignore),
    B("btnDrawScale", N_("Печать с масштабир.")).Writes(GraphicsFlags() + kRange + kScales).Calls(M::DrawScale, TResultUse::Ignore),
    B("btnPrintGraphics512", N_("Печать графики 512")).Writes(GraphicsFlags() + kRange + kScales)
        .Calls(M::PrintGraphics512, TResultUse::Ignore),
};

// Position 1 picks the 512 buffer; any other position, including no selection, picks the extended
// buffer.
TGraphBuffer BufferOf(const QComboBox *List) { return List->currentIndex() == 1 ? TGraphBuffer::Wide512 : TGraphBuffer::Extended; }

} // namespace

TfmPrintImage::TfmPrintImage(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Изображение"));
    imgPicture = PictureLabel(this, "imgPicture");
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->hide();
    SetPageLayout(this, Row({Column({FieldGrid(this, kFields), Stretch()}), {Column({{imgPicture, 1}, pbProgress}), 1},
                             ButtonColumn(this, kButtons)}));
}

void TfmPrintImage::SetPicture(const QImage &Picture)
{
    FPicture = Picture;
    // For example, a 384 by 200 picture shows "384x200".
    edtImageSize->setText(QStringLiteral("%1x%2").arg(Picture.width()).arg(Picture.height()));
    imgPicture->setPixmap(QPixmap::fromImage(Picture));
}

// The first line of the picture is where the model's graphics start; the last follows from its height.
void TfmPrintImage::OpenPicture(const QString &FileName)
{
    QImage picture(FileName);
    if (picture.isNull())
        throw EFileError(GetRes("Неверный формат изображения: %s").replace(QLatin1String("%s"), FileName));
    SetPicture(picture);
    TDriver &d = *Driver();
    d.SetModelParamNumber(kFirstDrawLineParam);
    if (d.ReadModelParamValue() == 0) {
        const int first = d.ModelParamValue().toInt();
        edtFirstLineNumber->setText(QString::number(first));
        edtLastLineNumber->setText(QString::number(first + picture.height() - 1));
    }
}

void TfmPrintImage::btnOpenClick()
{
    RunGuarded([this] {
        const QString name = AskOpenFileName(this, QStringLiteral("Bitmaps (*.bmp)"), ProgramFolder());
        if (!name.isEmpty())
            OpenPicture(name);
    });
}

void TfmPrintImage::btnMonochrome1Click()
{
    if (FPicture.isNull())
        return;
    pbProgress->show();
    // The picture changes in place, and SetPicture then refreshes the size and the preview.
    MonochromeImage(FPicture);
    SetPicture(FPicture);
    pbProgress->hide();
}

void TfmPrintImage::btnMonochrome2Click()
{
    if (FPicture.isNull())
        return;
    pbProgress->show();
    MonochromeImage2(FPicture);
    SetPicture(FPicture);
    pbProgress->hide();
}

int TfmPrintImage::FirstLine() const { return int(FieldValue(edtFirstLineNumber).toLongLong()); }

bool TfmPrintImage::ContinueExecution(TDriver &Driver)
{
    const QString text = FormatArgs(GetRes("Error %d: %s"), {QString::number(Driver.ResultCode()), Driver.ResultCodeDescription()})
        + QStringLiteral("\n\r") + GetRes("Continue?");
    return AskYesNo(this, QApplication::applicationName(), text);
}

void TfmPrintImage::RunLoad(const std::function<void(TDriver &)> &Load)
{
    if (FPicture.isNull())
        return;
    // The bar counts rows, so each load sets its value to the number of rows sent.
    pbProgress->setRange(0, FPicture.height());
    pbProgress->setValue(0);
    pbProgress->show();
    RunOperation([&] { Load(*Driver()); });
    pbProgress->hide();
}

// Rows 0 up to 200, each at the buffer's full length, to lines 1, 2, ...
void TfmPrintImage::btnLoadClick()
{
    RunLoad([this](TDriver &d) {
        const TGraphBuffer buffer = BufferOf(cbGraphBuffer);
        const int rows = std::min(FPicture.height(), kMaxLoadLineRows);
        for (int r = 0; r < rows;) {
            d.SetLineNumber(r + 1);
            d.SetLineData(BytesToString(GetLineData(FPicture, r, buffer, false)));
            if (d.LoadLineData() == 0) {
                // r advances only on success. After a failure, a yes resends the same row and a no
                // ends the load.
                pbProgress->setValue(++r);
            } else if (!ContinueExecution(d)) {
                return;
            }
        }
    });
}

void TfmPrintImage::btnLoadExClick()
{
    RunLoad([this](TDriver &d) {
        // When block loading is supported, rows go in blocks from the model's first draw line.
        // Otherwise rows go one per command from the first-line field, always into the extended
        // buffer.
        if (d.CapLoadBlockGraphics()) {
            LoadBlocks(d);
            return;
        }
        const int first = FirstLine();
        for (int r = 0; r < FPicture.height();) {
            d.SetLineNumber(first + r);
            d.SetLineData(BytesToString(GetLineData(FPicture, r, TGraphBuffer::Extended, false)));
            if (d.LoadLineDataEx() == 0) {
                pbProgress->setValue(++r);
            } else if (!ContinueExecution(d)) {
                return;
            }
        }
    });
}

// Rows of 40 bytes in blocks as long as a command takes; a failed block is not sent again.
// A command too short for one row sends nothing.
void TfmPrintImage::LoadBlocks(TDriver &d)
{
    // For example, a maximum command length of 250 and 40-byte rows give (250 − 10) / 40 = 6 rows
    // per command.
    const int blockRows = (d.MaxCmdLength() - kBlockOverhead) / BufferRowBytes(TGraphBuffer::Extended);
    if (blockRows < 1) {
        ShowErrorBox(GetRes("Длина команды недостаточна для загрузки графики блоками"));
        return;
    }
    const int firstDrawLine = d.FirstDrawLine();
    for (int r = 0; r < FPicture.height();) {
        d.SetLineNumber(firstDrawLine + r);
        // The line data is cleared and then built up row by row through the driver's own property.
        d.SetLineData(QString());
        for (int k = 0; k < blockRows && r < FPicture.height(); ++k, ++r)
            d.SetLineData(d.LineData() + BytesToString(GetLineData(FPicture, r, TGraphBuffer::Extended, false)));
        // The bar moves before the send, so a block counts toward progress even if it fails.
        pbProgress->setValue(r);
        // After a failure and a yes, r has already passed this block, so the next block follows.
        if (d.LoadLineDataEx() != 0 && !ContinueExecution(d))
            return;
    }
}

void TfmPrintImage::btnLoadWideClick()
{
    RunLoad([this](TDriver &d) {
        QByteArray all;
        // All rows are joined in order and sent in one command at the first-line field's number;
        // the bar jumps to full after it.
        for (int r = 0; r < FPicture.height(); ++r)
            all += GetLineData(FPicture, r, TGraphBuffer::Extended, false);
        d.SetLineNumber(FirstLine());
        d.SetLineData(BytesToString(all));
        d.WideLoadLineData();
        pbProgress->setValue(FPicture.height());
    });
}

// Blocks of rows at the picture's own width; a block the driver hands back empty ends the load.
void TfmPrintImage::btnLoad512Click()
{
    RunLoad([this](TDriver &d) {
        const TGraphBuffer buffer = BufferOf(cbGraphBuffer);
        // The length of row 0, taken as the length of every row.
        const int length = int(GetLineData(FPicture, 0, buffer, true).size());
        // For example, 50-byte rows and a maximum command of 262 give (262 − 12) / 50 = 5 rows per
        // block. A zero length gives 0 rows, which yields an empty block and ends the load at
        // once.
        const int blockRows = length > 0 ? (d.MaxCmdLength() - kBlock512Overhead) / length : 0;
        const int first = FirstLine();
        const int lastRow = FPicture.height(); // rows counted from 1
        for (int k = 1; k <= lastRow;) {
            d.SetFirstLineNumber(k + first - 1);
            d.SetLineLength(length);
            const int end = std::min(k + blockRows - 1, lastRow);
            QByteArray block;
            for (int r = k; r <= end; ++r)
                block += GetLineData(FPicture, r - 1, buffer, true);
            d.SetLineData(BytesToString(block));
            if (d.LineData().isEmpty())
                return;
            d.SetLineNumber(end - k + 1);
            d.SetGraphBufferType(int(buffer));
            if (d.LoadGraphics512() == 0) {
                // Only success moves k on; after a failure, a yes resends the same block.
                k = end + 1;
                pbProgress->setValue(end);
            } else if (!ContinueExecution(d)) {
                return;
            }
        }
    });
}
