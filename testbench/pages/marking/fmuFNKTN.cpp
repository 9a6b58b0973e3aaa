/*
 * Builds the page that sends one product code to the register: a type list, a GTIN field, the code
 * memo with its ASCII or HEX choice, and a caption describing the data each type expects. Changing
 * the type reruns UpdateType, which enables the GTIN field only for GS1 Data Matrix and swaps the
 * caption. The send button sets the type on the driver, then routes the code by that type and the
 * radio choice before calling FNSendItemCodeData.
 */
#include "testbench/pages/marking/fmuFNKTN.h"

#include "common/BinUtils.h"
#include "common/CodeTable.h"
#include "common/LangUtils.h"
#include "common/gs1_parser.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/marking/untBarcodeMemo.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using F = TField<TfmFNKTN>;
using B = TButton<TfmFNKTN>;

// Each item's data is the type code handed to the driver; the numbers in the captions match those
// codes.
const F kTypeFields[] = {
    F::List(&TfmFNKTN::cbMarkingType, "cbMarkingType", N_("Тип маркировки:"),
            {{N_("Нераспознанный код (0)"), 0},
             {N_("Код EAN-8, UPC-E (17672)"), kCodeEAN8},
             {N_("Код EAN-13, UPC-A (17677)"), kCodeEAN13},
             {N_("Код ITF-14 (18702)"), kCodeITF14},
             {N_("Код GS1 Data Matrix (17485)"), kCodeGS1DataMatrix},
             {N_("Код мехового изделия (21062)"), kCodeFur},
             {N_("Код EGAIS 2.0 PDF14 (50452)"), 50452},
             {N_("Код EGAIS 3.0 Data Matrix (50462)"), 50462}}),
    F::Text(&TfmFNKTN::edtGTIN, "edtGTIN", N_("GTIN:")),
};

const F kDataFields[] = {
    F::Memo(&TfmFNKTN::memBarcode, "memBarcode", N_("Код товара")),
    F::Radio(&TfmFNKTN::rbASCII, "rbASCII", N_("Интерпретировать как ASCII"), true),
    F::Radio(&TfmFNKTN::rbHEX, "rbHEX", N_("Интерпретировать как HEX")),
};

const B kButtons[] = {
    B("btnFNSendItemCodeData", N_("Передать КТ")).Click(&TfmFNKTN::btnFNSendItemCodeDataClick),
};

// What the data of each type is.
constexpr TCodeText kDataInfo[] = {
    {0, N_("Массив информации шк товара. Длина до 30 байт")},
    {kCodeGS1DataMatrix, N_("Серийный номер (и GTIN)")},
    {kCodeEAN8, N_("Код товара в кодировке EAN-8 в формате ASCII. 8 цифр")},
    {kCodeEAN13, N_("Код товара в кодировке EAN-13 в формате ASCII. 13 цифр")},
    {kCodeITF14, N_("Код товара в кодировке ITF-14 в формате ASCII. 14 цифр")},
    {kCodeFur, N_("Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)")},
    {50452, N_("Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)")},
    {50462, N_("Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150")},
};

// Reads the code stored as the item's data, not its index; with no current item, the invalid
// QVariant gives 0.
int SelectedType(const QComboBox *List) { return List->currentData().toInt(); }

} // namespace

TfmFNKTN::TfmFNKTN(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("КТ"));
    lblDataInfo = new QLabel(this);
    lblDataInfo->setObjectName(QStringLiteral("lblDataInfo"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kTypeFields), lblDataInfo, {FieldGrid(this, kDataFields), 1}}), 1},
                             ButtonColumn(this, kButtons)}));
    // Connected before the first UpdateType call, so the GTIN field and caption match the initial
    // type and then follow each later change.
    connect(cbMarkingType, &QComboBox::currentIndexChanged, this, [this] { UpdateType(); });
    UpdateType();
}

// A page refresh resyncs the GTIN field and caption with the selected type.
void TfmFNKTN::UpdatePage() { UpdateType(); }

void TfmFNKTN::UpdateType()
{
    const int type = SelectedType(cbMarkingType);
    edtGTIN->setEnabled(type == kCodeGS1DataMatrix);
    lblDataInfo->setText(CodeToText(kDataInfo, type, "", GetRes));
}

void TfmFNKTN::btnFNSendItemCodeDataClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The memo text goes through CodeText with false in either mode; the radio choice only
        // decides below where the text is sent.
        const QString text = TBarcodeMemo::CodeText(memBarcode->toPlainText(), false);
        d.SetMarkingType(SelectedType(cbMarkingType));
        // Decided by the type read back from the driver after setting it.
        if (d.MarkingType() == kCodeGS1DataMatrix) {
            // GS1 Data Matrix sends the code as the serial number, decoded from hex first in HEX
            // mode, together with the GTIN field; other types send the text unchanged to
            // BarcodeHex or BarCode.
            d.SetSerialNumber(rbHEX->isChecked() ? HexToStr(text) : text);
            d.SetGTIN(edtGTIN->text());
        } else if (rbHEX->isChecked()) {
            d.SetBarcodeHex(text);
        } else {
            d.SetBarCode(text);
        }
        d.FNSendItemCodeData(); // its result only reaches the result panel
    });
}
