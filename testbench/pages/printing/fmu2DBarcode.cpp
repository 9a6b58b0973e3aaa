/*
 * Builds the 2D barcode page: a field table whose values feed barcode properties, a read-only hex
 * view of file data, and a button column. A string prints in one step, by writing the fields and
 * calling LoadAndPrint2DBarcode. File data takes three steps: open keeps the bytes in FData
 * through SetData, load sends them to the driver in blocks, and print calls Print2DBarcode with
 * the data length. The labels of parameters 1 to 5 follow the selected type through kParamLabels,
 * refreshed on each change of the type list and on UpdatePage.
 */
#include "testbench/pages/printing/fmu2DBarcode.h"

#include "common/BinUtils.h"
#include "common/FileUtils.h"
#include "common/ReportLines.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untBarcodeSteps.h"
#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

using T = Tfm2DBarcode;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

// A 130-byte file goes as blocks 0, 1 and 2, holding 64, 64 and 2 bytes.
constexpr int kBlockBytes = 64;

// Item values run 0 to 3 and then 131, so labels are matched by value and not by list position.
TItems TwoDTypes()
{
    return {TItem::Fixed(QStringLiteral("PDF 417"), 0), TItem::Fixed(QStringLiteral("DATAMATRIX"), 1),
            TItem::Fixed(QStringLiteral("AZTEC"), 2), TItem::Fixed(QStringLiteral("QR Code"), 3), TItem(N_("ЕГАИС"), 131)};
}

// The labels of parameters 1..5 by type value.
struct TParamLabels {
    int Type;
    const char *Labels[5];
};
// Types 3 and 131 share one set of labels. A type value missing from this table leaves the labels
// as they were.
const TParamLabels kParamLabels[] = {
    {0, {N_("Количество столбцов:"), N_("Количество рядов:"), N_("Ширина:"), N_("Высота:"), N_("Ур. коррекц. ошибок:")}},
    {1, {N_("Схема кодирования:"), N_("Поворот:"), N_("Размер точки:"), N_("Размер символа:"), N_("Не используется")}},
    {2, {N_("Схема кодирования:"), N_("Не используется"), N_("Размер точки:"), N_("Размер символа:"), N_("Ур. коррекц. ошибок:")}},
    {3, {N_("Версия, 0=авто:"), N_("Маска, 0=авто:"), N_("Размер точки, 3-8:"), N_("Не используется"), N_("Ур. коррекц. ошибок, 0-3:")}},
    {131, {N_("Версия, 0=авто:"), N_("Маска, 0=авто:"), N_("Размер точки, 3-8:"), N_("Не используется"), N_("Ур. коррекц. ошибок, 0-3:")}},
};

const F kFields[] = {
    F::List(&T::cbBarcodeType, "cbBarcodeType", N_("Тип штрихкода:"), TwoDTypes()).Feeds(P::BarcodeType),
    F::Spin(&T::seBarcodeDataLength, "seBarcodeDataLength", N_("Длина данных:"), 0).Range(0, 65535).Feeds(P::BarcodeDataLength),
    F::Spin(&T::seBarcodeStartBlockNumber, "seBarcodeStartBlockNumber", N_("Начальный блок:"), 0).Range(0, 255)
        .Feeds(P::BarcodeStartBlockNumber),
    F::Spin(&T::seParameter1, "seParameter1", N_("Параметр 1:"), 0).Range(0, 255).Feeds(P::BarcodeParameter1).Label(&T::lblParameter1),
    F::Spin(&T::seParameter2, "seParameter2", N_("Параметр 2:"), 0).Range(0, 255).Feeds(P::BarcodeParameter2).Label(&T::lblParameter2),
    F::Spin(&T::seParameter3, "seParameter3", N_("Параметр 3:"), 6).Range(0, 255).Feeds(P::BarcodeParameter3).Label(&T::lblParameter3),
    F::Spin(&T::seParameter4, "seParameter4", N_("Параметр 4:"), 0).Range(0, 255).Feeds(P::BarcodeParameter4).Label(&T::lblParameter4),
    F::Spin(&T::seParameter5, "seParameter5", N_("Параметр 5:"), 2).Range(0, 255).Feeds(P::BarcodeParameter5).Label(&T::lblParameter5),
    F::List(&T::cbBarcodeAlignment, "cbBarcodeAlignment", N_("Выравнивание:"), IndexItems({N_("по центру"), N_("Влево"), N_("Вправо")}))
        .Feeds(P::BarcodeAlignment),
    F::Check(&T::chkDelayedPrint, "chkDelayedPrint", N_("Отложенная печать")).Feeds(P::DelayedPrint),
    F::Check(&T::chkCutPaper, "chkCutPaper", N_("Выполнять отрезку")),
    F::Text(&T::edtBarCode, "edtBarCode", N_("Штрихкод:")).MaxLength(4096).Feeds(P::BarCode),
};

const B kButtons[] = {
    B("btnPrintString", N_("Распечатать ШК")).Click(&T::btnPrintStringClick),
    B("btnOpenFile", N_("Открыть файл")).Click(&T::btnOpenFileClick),
    B("btnLoadData", N_("Загрузить данные")).Click(&T::btnLoadDataClick),
    B("btnPrintData", N_("Распечатать ШК")).Click(&T::btnPrintDataClick),
};

} // namespace

Tfm2DBarcode::Tfm2DBarcode(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("2D штрихкод"));
    memData = new QPlainTextEdit(this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setReadOnly(true);
    SetTag(memData, kTagNoSave); // a file's data, not a setting
    lblStatus = new QLabel(GetRes("Файл не открыт"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    SetPageLayout(this, Row({Column({FieldGrid(this, kFields), Stretch()}), {Column({{memData, 1}, lblStatus}), 1},
                             ButtonColumn(this, kButtons)}));
    // The labels follow the selection right away, not only when the page is updated.
    connect(cbBarcodeType, &QComboBox::currentIndexChanged, this, [this] { UpdateLabels(); });
    UpdateLabels();
}

void Tfm2DBarcode::UpdatePage() { UpdateLabels(); }

void Tfm2DBarcode::UpdateLabels()
{
    // When FieldValue gives an invalid value, no row matches and the labels stay unchanged.
    const QVariant type = FieldValue(cbBarcodeType);
    QLabel *labels[] = {lblParameter1, lblParameter2, lblParameter3, lblParameter4, lblParameter5};
    for (const TParamLabels &p : kParamLabels)
        if (type.isValid() && p.Type == type.toInt())
            for (int i = 0; i < 5; ++i)
                labels[i]->setText(GetRes(p.Labels[i]));
}

void Tfm2DBarcode::SetData(const QByteArray &Data)
{
    FData = Data;
    // The view shows hex, while FData keeps the raw bytes that btnLoadDataClick sends.
    memData->setPlainText(StrToHex(Data));
    lblStatus->setText(FormatArgs(GetRes("Файл открыт, длина %d байт"), {QString::number(Data.size())}));
}

void Tfm2DBarcode::WriteBarcodeParams(TDriver &d)
{
    // Used by both print handlers. The start block number goes with these, but the data length is
    // written only by btnPrintDataClick.
    WriteFields(this, d, {P::BarcodeType, P::BarcodeStartBlockNumber, P::BarcodeParameter1, P::BarcodeParameter2,
                          P::BarcodeParameter3, P::BarcodeParameter4, P::BarcodeParameter5, P::BarcodeAlignment, P::DelayedPrint});
}

// The result of the print is left to the result panel; the cut follows either way.
void Tfm2DBarcode::btnPrintStringClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, {P::BarCode});
        WriteBarcodeParams(d);
        d.LoadAndPrint2DBarcode();
        if (chkCutPaper->isChecked())
            CutPaper(d);
    });
}

void Tfm2DBarcode::btnOpenFileClick()
{
    RunGuarded([this] {
        // An empty name leaves FData and the view unchanged.
        const QString name = AskOpenFileName(this, GetRes("Все файлы (*.*)"), ProgramFolder());
        if (!name.isEmpty())
            SetData(ReadFileBytes(name));
    });
}

// Blocks of 64 bytes (the last shorter), numbered from 0; then the start block is 0 and the
// length the data's.
void Tfm2DBarcode::btnLoadDataClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // Block k covers bytes 64k to 64k+63. An empty FData sends no blocks, yet the two fields
        // below are still reset.
        for (qsizetype at = 0, k = 0; at < FData.size(); at += kBlockBytes, ++k) {
            d.SetBlockType(0);
            d.SetBlockNumber(int(k));
            d.SetBlockDataHex(StrToHex(FData.mid(at, kBlockBytes)));
            // Each block's result goes through Check before the next block is sent.
            Check(d.LoadBlockData());
        }
        seBarcodeStartBlockNumber->setValue(0);
        // The length is clamped to the spin box's maximum, so a 70000-byte file loads all its
        // blocks but shows 65535.
        seBarcodeDataLength->setValue(int(std::min<qsizetype>(FData.size(), 65535)));
    });
}

void Tfm2DBarcode::btnPrintDataClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The start block number is written through WriteBarcodeParams, from the spin box that
        // btnLoadDataClick set to 0.
        WriteFields(this, d, {P::BarcodeType, P::BarcodeDataLength});
        WriteBarcodeParams(d);
        Check(d.Print2DBarcode());
        if (chkCutPaper->isChecked())
            CutPaper(d);
    });
}
