// The receipt pages of the fiscal storage formats on a registered virtual register: what each
// button sends, what the register stores of it, and the fields' refusals.
#include "common/FiscalTlv.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/Tables.h"
#include "testbench/pages/fiscal_storage/fmuFNAgent.h"
#include "testbench/pages/fiscal_storage/fmuFNCheckAttributes.h"
#include "testbench/pages/fiscal_storage/fmuFNOperation.h"
#include "testbench/pages/fiscal_storage/fmuFNOperation2.h"
#include "testbench/pages/fiscal_storage/fmuFNTag.h"
#include "testbench/pages/fiscal_storage/fmuPrintCheckAttributeParams.h"
#include "testbench/shell/untPageKit.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace fn = emu::fn;

namespace {

// The template keyword is needed because findChild is called through a dependent page type.
// ASSERT_NE inside this helper returns only from the helper, so a missing button fails the test
// but the calling test keeps running.
template <class P> void ClickOn(P &page, const char *name)
{
    auto *b = page.template findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Matches an item by its text prefix, the code followed by a dot. For example, code 3 selects "3.
// …" but not "31. …". FAIL here also returns only from the helper, leaving the list's current
// index unchanged.
void SelectCode(QComboBox *list, int code)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(QString::number(code) + QLatin1Char('.'))) {
            list->setCurrentIndex(i);
            return;
        }
    FAIL() << "no item " << code;
}

// Looks only at the given level, not into nested composites, and keeps the nodes in their stored
// order, duplicates included. No match gives an empty list.
QList<TlvNode> Children(const QList<TlvNode> &nodes, int tag)
{
    QList<TlvNode> found;
    for (const TlvNode &n : nodes)
        if (n.tag == tag)
            found << n;
    return found;
}

// Gives each matching node's value as a string, in order, so a repeated tag gives several entries.
QStringList Texts(const QList<TlvNode> &nodes, int tag)
{
    QStringList texts;
    for (const TlvNode &n : Children(nodes, tag))
        texts << TlvReader::toString(n.value);
    return texts;
}

} // namespace

class FNReceiptPages : public PageOnRegister {
protected:
    // Every test starts on a register that has already been registered, after the base fixture has
    // built the engine.
    void SetUp() override
    {
        PageOnRegister::SetUp();
        Register();
    }

    // The last stored document's type and tags.
    QList<TlvNode> LastStored(int *type = nullptr)
    {
        // The document is looked up by the storage's last document number inside one transaction.
        // If there is none, or its TLV does not parse, the result is an empty list, so a later
        // find() can return null.
        std::optional<fn::Document> doc;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { doc = fn::document(s, quint32(fn::lastDocumentNumber(s))); }));
        if (!doc)
            return {};
        // The type is written only when the caller asks for it.
        if (type)
            *type = doc->type;
        return TlvReader::parse(doc->tlv).value_or(QList<TlvNode>());
    }

    // The inputs of the last call of a method.
    QVariantMap LastInputs(const QString &method)
    {
        // Later calls overwrite earlier ones, so the map holds the last call's inputs, or stays
        // empty if the method was never called.
        QVariantMap inputs;
        for (const emu::CallRecord &r : engine->callLog())
            if (r.method == method)
                inputs = r.inputs;
        return inputs;
    }

    // Empty when no message box was shown, so failure messages can print it unconditionally.
    QString BoxText() const { return boxes.Boxes.empty() ? QString() : boxes.Boxes.back().Text; }
};

// Open, a position, close: the older type code opens, the calculation sign goes with the
// position, and the closing shows the change, the document number and its fiscal sign.
TEST_F(FNReceiptPages, AReceiptBuiltButtonByButton)
{
    // Codes traced below: list index 2 reaches OpenCheck as 1 and FNOperation as 3. Price 12,50 ×
    // quantity 2 is stored as 2500 in tag 1020, and payment item sign 4 lands in tag 1212.
    TfmFNOperation page;
    page.cbCheckType->setCurrentIndex(2); // Расход
    page.edtPrice->setText(QStringLiteral("12,50"));
    page.edtQuantity->setText(QStringLiteral("2"));
    page.cbTax1->setCurrentIndex(3); // без НДС
    SelectCode(page.cbPaymentItemSign, 4);
    page.edtSumm1->setText(QStringLiteral("30"));
    // Paying 30 for a total of 25 gives the "Сдача: 5" line checked after closing.
    ClickOn(page, "btnCashIncome"); // the purchase is paid out of the drawer
    ClickOn(page, "btnOpenCheck");
    EXPECT_EQ(LastInputs(QStringLiteral("OpenCheck")).value(QStringLiteral("CheckType")).toInt(), 1);
    ClickOn(page, "btnFNOperation");
    EXPECT_EQ(LastInputs(QStringLiteral("FNOperation")).value(QStringLiteral("CheckType")).toInt(), 3);
    ClickOn(page, "btnFNCloseCheckEx");
    // Any message box here means a step was refused, and its text is printed.
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();
    const QStringList lines = MemoLines(page.memResult);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Сдача: 5"))) << lines[0].toStdString();
    int type = 0;
    const QList<TlvNode> nodes = LastStored(&type);
    EXPECT_EQ(type, fn::kDocReceipt);
    // The second memo line must carry the number held in tag 1040 of the stored receipt. The
    // ternary avoids dereferencing find() when the stored document is not a receipt.
    EXPECT_EQ(lines[1], QStringLiteral("№ ФД : ") + QString::number(fn::kDocReceipt == type ? TlvReader::toUInt(TlvReader::find(nodes, 1040)->value) : 0));
    // Tag 1054 carries the same 3 that FNOperation received as CheckType.
    EXPECT_EQ(TlvReader::toUInt(TlvReader::find(nodes, 1054)->value), 3u);
    EXPECT_EQ(TlvReader::toUInt(TlvReader::find(nodes, 1020)->value), 2500u);
    EXPECT_EQ(TlvReader::toUInt(TlvReader::find(nodes, 1212)->value), 4u);
}

// An amount or number field that does not parse, or is past the parser's bounds, ends the
// action with the parser's message naming the field, before the driver method is called.
TEST_F(FNReceiptPages, FieldsThatDoNotParseStopBeforeTheCall)
{
    TfmFNOperation page;
    // Each case names a line edit by pointer to member, so one loop can set, click and restore any
    // field of the page.
    struct Case {
        const char *what;
        QLineEdit *TfmFNOperation::*field;
        const char *text;
        const char *button;
        const char *method;
        const char *name; // the field's name in the message
    } const cases[] = {
        {"credit junk", &TfmFNOperation::edtSumm15, "12a", "btnFNCloseCheckEx", "FNCloseCheckEx", "Summ15"},
        {"credit below the bound", &TfmFNOperation::edtSumm15, "-10995116278", "btnFNCloseCheckEx", "FNCloseCheckEx", "Summ15"},
        {"tax 10 infinite", &TfmFNOperation::edtTaxValue10, "inf", "btnFNCloseCheckEx", "FNCloseCheckEx", "TaxValue10"},
        {"price past the bound", &TfmFNOperation::edtPrice, "1e300", "btnFNOperation", "FNOperation", "Price"},
        {"price not a number", &TfmFNOperation::edtPrice, "nan", "btnFNOperation", "FNOperation", "Price"},
        {"quantity infinite", &TfmFNOperation::edtQuantity, "inf", "btnFNOperation", "FNOperation", "Кол-во"},
        {"rounding past 32 bits", &TfmFNOperation::edtRoundingSumm, "4294967296", "btnFNCloseCheckEx", "FNCloseCheckEx", "Округление"},
    };
    for (const Case &c : cases) {
        // Keeping the previous text and restoring it after the case means only one field is bad at
        // a time. Otherwise an earlier case's junk would be refused first and hide the field under
        // test.
        const QString before = (page.*c.field)->text();
        (page.*c.field)->setText(QString::fromLatin1(c.text));
        // Clearing the boxes and the call log makes the single message and the zero call count
        // belong to this case alone.
        boxes.Boxes.clear();
        engine->clearCallLog();
        ClickOn(page, c.button);
        EXPECT_EQ(CallCount(QString::fromLatin1(c.method)), 0) << c.what;
        ASSERT_EQ(boxes.Boxes.size(), 1u) << c.what;
        // The message must name the field, using the label the case lists, which is sometimes
        // Russian text rather than the widget's name.
        EXPECT_TRUE(BoxText().contains(QString::fromUtf8(c.name))) << c.what << ": " << BoxText().toStdString();
        (page.*c.field)->setText(before);
    }

    // A text longer than 1024 characters is refused under the field's name.
    page.edtSumm1->setText(QString(1025, QLatin1Char('1')));
    boxes.Boxes.clear();
    engine->clearCallLog();
    // The 1025-character text goes into Сумма 1 and is refused before CashIncome, even though
    // every character is a digit.
    ClickOn(page, "btnCashIncome");
    EXPECT_EQ(CallCount(QStringLiteral("CashIncome")), 0);
    EXPECT_TRUE(BoxText().contains(QStringLiteral("Сумма 1"))) << BoxText().toStdString();
}

TEST_F(FNReceiptPages, MarkedGoodsAndFractionalQuantity)
{
    TfmFNOperation page;
    page.UpdatePage();
    // Payment item sign 31 enables the product status list, and switching to 27 disables it again.
    SelectCode(page.cbPaymentItemSign, 31);
    EXPECT_TRUE(page.cbProductAssignedStatus->isEnabled());
    SelectCode(page.cbProductAssignedStatus, 2);
    SelectCode(page.cbPaymentItemSign, 27);
    EXPECT_FALSE(page.cbProductAssignedStatus->isEnabled());
    // Fractional quantity switches input from the plain quantity to the numerator field.
    page.chkDivisionalQuantity->click();
    EXPECT_FALSE(page.edtQuantity->isEnabled());
    EXPECT_TRUE(page.edtNumerator->isEnabled());
    // The quantity is set while its field is disabled, to show that it is still sent.
    page.edtQuantity->setText(QStringLiteral("3"));
    ClickOn(page, "btnFNOperation");
    const QVariantMap in = LastInputs(QStringLiteral("FNOperation"));
    // With the list disabled, the status goes as 0 even though 2 was selected in it.
    EXPECT_EQ(in.value(QStringLiteral("ProductAssignedStatus")).toInt(), 0) << "the list is off";
    EXPECT_EQ(in.value(QStringLiteral("Quantity")).toDouble(), 3.0) << "written though the field is off";
    EXPECT_TRUE(in.value(QStringLiteral("DivisionalQuantity")).toBool());
}

// "Добавить позицию v2 + Агент*": the position, then the agent page's tags bound to it.
TEST_F(FNReceiptPages, PositionWithTheAgentPagesTags)
{
    // The operation page finds the agent page's data only because both pages are inserted into the
    // same container.
    TPages pages;
    auto *operation = new TfmFNOperation;
    auto *agent = new TfmFNAgent;
    pages.InsertItem(operation);
    pages.InsertItem(agent);
    agent->chkAgent2->setChecked(true);
    agent->chkAgent5->setChecked(true);
    agent->edt1073->setText(QStringLiteral("+79990000001, +79990000002"));
    agent->edt1044->setText(QStringLiteral("Оплата"));
    // Unchecked use boxes keep those tags out, which is why 1075 is asserted absent below.
    for (QCheckBox *use : {agent->chkUse1075, agent->chkUse1074, agent->chkUse1026, agent->chkUse1005, agent->chkUse1016})
        use->setChecked(false);
    // The quoted part keeps its inner spaces as one value, and the unquoted number becomes a
    // second value.
    agent->edt1171->setText(QStringLiteral("\"+7 999 000 00 03\" 84950000004"));
    agent->edt1225->setText(QStringLiteral("ООО Поставщик"));
    agent->edtSupplierINN->setText(QStringLiteral("7701234567"));
    operation->cbTax1->setCurrentIndex(0);
    operation->edtSumm1->setText(QStringLiteral("100"));
    ClickOn(*operation, "btnFNOperationAgent");
    ClickOn(*operation, "btnFNCloseCheckEx");
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();
    const QList<TlvNode> items = Children(LastStored(), 1059);
    ASSERT_EQ(items.size(), 1);
    const QList<TlvNode> &item = items[0].children;
    ASSERT_EQ(Children(item, 1222).size(), 1);
    // Checking agent boxes 2 and 5 sets bits 2 and 5: 0x04 | 0x20 = 0x24 in tag 1222 of the
    // position.
    EXPECT_EQ(TlvReader::toUInt(Children(item, 1222)[0].value), 0x24u);
    const QList<TlvNode> data = Children(item, 1223);
    ASSERT_EQ(data.size(), 1);
    // Within the position, 1223 groups 1073 (split at the comma) and 1044. Tag 1224 groups 1171
    // and 1225, while 1226 sits directly in the position.
    EXPECT_EQ(Texts(data[0].children, 1073), (QStringList{"+79990000001", "+79990000002"}));
    EXPECT_EQ(Texts(data[0].children, 1044), QStringList{"Оплата"});
    EXPECT_TRUE(Texts(data[0].children, 1075).isEmpty());
    const QList<TlvNode> supplier = Children(item, 1224);
    ASSERT_EQ(supplier.size(), 1);
    EXPECT_EQ(Texts(supplier[0].children, 1171), (QStringList{"+7 999 000 00 03", "84950000004"}));
    EXPECT_EQ(Texts(supplier[0].children, 1225), QStringList{"ООО Поставщик"});
    EXPECT_EQ(Texts(item, 1226), QStringList{"7701234567"});
    // The test deletes both pages itself after taking them out of the container.
    pages.RemoveItem(operation);
    pages.RemoveItem(agent);
    delete operation;
    delete agent;
}

TEST_F(FNReceiptPages, AgentPageInDocumentModeAndWithNothingChecked)
{
    TfmFNAgent page;
    // Document mode disables the supplier INN and 1225 fields.
    page.rbTagsDocument->click();
    EXPECT_FALSE(page.edtSupplierINN->isEnabled());
    EXPECT_FALSE(page.edt1225->isEnabled());
    TfmFNOperation receipt;
    // A receipt with a position is opened first, so the tags sent by the agent page have a
    // document to join.
    ClickOn(receipt, "btnOpenCheck");
    ClickOn(receipt, "btnFNOperation");

    for (QCheckBox *use : {page.chkUse1075, page.chkUse1044, page.chkUse1073, page.chkUse1074, page.chkUse1026,
                           page.chkUse1005, page.chkUse1016})
        use->setChecked(false);
    // With every use box off, the agent data button sends nothing at all, not even the empty
    // composite.
    engine->clearCallLog();
    ClickOn(page, "btnAgentData");
    EXPECT_TRUE(engine->callLog().isEmpty()) << "no agent data, not even the composite";

    page.edt1171->setText(QStringLiteral("111,222"));
    // Text typed into the disabled 1225 field is not sent, so no 1224 composite is stored. The
    // 1171 values still reach the document level, split at the comma.
    page.edt1225->setText(QStringLiteral("не уйдет"));
    ClickOn(page, "btnSupplierData");
    ClickOn(page, "btnAgentSign");
    receipt.edtSumm1->setText(QStringLiteral("100"));
    ClickOn(receipt, "btnFNCloseCheckEx");
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();
    const QList<TlvNode> nodes = LastStored();
    EXPECT_EQ(Texts(nodes, 1171), (QStringList{"111", "222"}));
    EXPECT_TRUE(Children(nodes, 1225).isEmpty());
    EXPECT_TRUE(Children(nodes, 1224).isEmpty());
    // Tag 1057 is stored even with no agent box checked, with the value 0.
    ASSERT_EQ(Children(nodes, 1057).size(), 1) << "the sign goes also when it is 0";
    EXPECT_EQ(TlvReader::toUInt(Children(nodes, 1057)[0].value), 0u);
}

TEST_F(FNReceiptPages, SplittingSeveralValues)
{
    // Commas and runs of spaces separate values, and double quotes keep a value's spaces. A text
    // with only separators gives an empty list.
    const struct {
        const char *text;
        QStringList values;
    } cases[] = {
        {"+7111, +7222", {"+7111", "+7222"}},
        {"+7 111 222", {"+7", "111", "222"}},
        {"\"+7 111\",222", {"+7 111", "222"}},
        {" , ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitTagValues(QString::fromUtf8(c.text)), c.values) << c.text;
}

// The 1.05 correction with its grounds: the grounds document's date goes at midnight.
TEST_F(FNReceiptPages, CorrectionWithGrounds)
{
    TfmFNOperation2 page;
    // Correction type index 1 is stored as 1 in tag 1173.
    page.cbCorrectionType->setCurrentIndex(1);
    page.edtSumm1->setText(QStringLiteral("10"));
    page.edtSumm2->setText(QStringLiteral("10"));
    page.edtDocNumber->setText(QStringLiteral("ПР-1"));
    page.dtpDate->setDate(QDate(2024, 3, 5));
    // The grounds button builds and closes the whole correction receipt, so no separate close is
    // clicked.
    ClickOn(page, "btnBuildCorrectionWithGrounds");
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();
    int type = 0;
    const QList<TlvNode> nodes = LastStored(&type);
    EXPECT_EQ(type, fn::kDocCorrectionReceipt);
    const TlvNode *grounds = TlvReader::find(nodes, 1174);
    ASSERT_NE(grounds, nullptr);
    EXPECT_EQ(Texts(grounds->children, 1179), QStringList{"ПР-1"});
    // The grounds date goes into 1178 inside the 1174 composite. value(0) gives a default node if
    // 1178 is missing, so the comparison fails instead of crashing.
    EXPECT_EQ(TlvReader::toTime(Children(grounds->children, 1178).value(0).value), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(TlvReader::toUInt(TlvReader::find(nodes, 1173)->value), 1u);
    const QStringList lines = MemoLines(page.Memo);
    ASSERT_EQ(lines.size(), 3);
    // The memo's second line must contain the stored document number from tag 1040.
    EXPECT_TRUE(lines[1].contains(QString::number(TlvReader::toUInt(TlvReader::find(nodes, 1040)->value))));
}

TEST_F(FNReceiptPages, ReceiptAttributes)
{
    TfmFNCheckAttributes page;
    TfmFNOperation receipt;
    ClickOn(receipt, "btnOpenCheck");
    ClickOn(receipt, "btnFNOperation");

    // Buyer data with only the INN checked: 1256 holding 1228 alone.
    for (QCheckBox *use : {page.chkCustomer, page.chkCustomerBirthday, page.chkCustomerOrigin, page.chkCustomerDocumentType,
                           page.chkCustomerDocumentData, page.chkCustomerAddress})
        use->setChecked(false);
    page.edtCustomerINN->setText(QStringLiteral("500100732259"));
    // Only the INN is sent, so the 1256 composite must contain exactly one child.
    ClickOn(page, "btnCustomer");
    // The operational attribute with its data unchecked: 1271 and 1273.
    page.chkOperationData->setChecked(false);
    page.edtOperationID->setText(QStringLiteral("7"));
    page.dtOperationDate->setDate(QDate(2024, 12, 31));
    page.dtOperationTime->setTime(QTime(23, 59, 59));
    // With the operation data unchecked, the 1270 composite holds just two children: 1271 first,
    // then the date and time.
    ClickOn(page, "btnOperationAttribute");
    // The cashless data: "12,34" is 1234 kopecks in six bytes.
    page.edtCashlessSumm->setText(QStringLiteral("12,34"));
    page.edtCashlessPaymentSign->setText(QStringLiteral("1"));
    page.edtCashlessID->setText(QStringLiteral("RRN 42"));
    ClickOn(page, "btnCashless");
    // Correction data on a receipt that is no correction is still kept by the storage: type 0
    // sends 1173 and 1178, not 1179.
    ClickOn(page, "btnCorrection");
    // Correction type 0 disables the document number field, which is why 1179 is absent below.
    EXPECT_FALSE(page.edtDocNumber->isEnabled());
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();

    receipt.edtSumm1->setText(QStringLiteral("100"));
    ClickOn(receipt, "btnFNCloseCheckEx");
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();
    const QList<TlvNode> nodes = LastStored();
    const QList<TlvNode> buyer = Children(nodes, 1256);
    ASSERT_EQ(buyer.size(), 1);
    ASSERT_EQ(buyer[0].children.size(), 1);
    EXPECT_EQ(Texts(buyer[0].children, 1228), QStringList{"500100732259"});
    const QList<TlvNode> op = Children(nodes, 1270);
    ASSERT_EQ(op.size(), 1);
    ASSERT_EQ(op[0].children.size(), 2);
    EXPECT_EQ(op[0].children[0].tag, 1271);
    EXPECT_EQ(TlvReader::toTime(op[0].children[1].value), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    const QList<TlvNode> cashless = Children(nodes, 1235);
    ASSERT_EQ(cashless.size(), 1);
    const QList<TlvNode> amount = Children(cashless[0].children, 1082);
    ASSERT_EQ(amount.size(), 1);
    // The cashless amount is written in a fixed six bytes. Its value 1234 comes from "12,34".
    EXPECT_EQ(amount[0].value.size(), 6);
    EXPECT_EQ(TlvReader::toUInt(amount[0].value), 1234u);
    // The 1238 tag is expected absent from the cashless composite even though an ID was typed.
    EXPECT_TRUE(Children(cashless[0].children, 1238).isEmpty());
    EXPECT_EQ(Children(nodes, 1173).size(), 1);
    EXPECT_EQ(Children(nodes, 1178).size(), 1);
    EXPECT_TRUE(Children(nodes, 1179).isEmpty());
}

// The cashless amount is a whole count of kopecks within six bytes, or the field's error.
TEST_F(FNReceiptPages, CashlessAmountBounds)
{
    // Six bytes hold at most 281474976710655 kopecks, that is 2814749767106.55. One kopeck more is
    // refused. Comma and dot both work as the decimal separator. Rounding gives 0.125 → 12 and
    // 0.135 → 14. Signs, exponents, inf, nan, empty text and a second separator all raise
    // EConvertError.
    const struct {
        const char *text;
        qint64 kopecks; // negative: refused
    } cases[] = {
        {"12,34", 1234}, {"12.34", 1234}, {"0.125", 12}, {"0.135", 14}, {"2814749767106.55", 281474976710655},
        {"2814749767106.56", -1}, {"-1", -1}, {"1e3", -1}, {"inf", -1}, {"nan", -1}, {"", -1}, {"1,2,3", -1},
    };
    for (const auto &c : cases) {
        if (c.kopecks >= 0) {
            EXPECT_EQ(CashlessAmountKopecks(QString::fromLatin1(c.text), QStringLiteral("x")), quint64(c.kopecks)) << c.text;
        } else {
            EXPECT_THROW(CashlessAmountKopecks(QString::fromLatin1(c.text), QStringLiteral("x")), EConvertError) << c.text;
        }
    }
    // On the page the refusal comes before the amount is added to the open composite.
    TfmFNCheckAttributes page;
    // 3000000000000 is above the six-byte bound, so the click ends with a message box and no
    // FNAddTag call.
    page.edtCashlessSumm->setText(QStringLiteral("3000000000000"));
    engine->clearCallLog();
    ClickOn(page, "btnCashless");
    EXPECT_EQ(CallCount(QStringLiteral("FNAddTag")), 0);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(FNReceiptPages, TagPage)
{
    TfmFNTag page;
    page.UpdatePage();
    // Tag type 6 enables only the date and time pickers. The value, binary and length fields are
    // checked as disabled.
    SelectCode(page.cbTagType, 6);
    EXPECT_TRUE(page.dtPickerDate->isEnabled());
    EXPECT_TRUE(page.dtPickerTime->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{page.edtTagValueInt, page.edtTagValueStr, page.edtTagVAlueFVLN,
                                                      page.edtTagValueBin, page.edtTagValueLength})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    TfmFNOperation receipt;
    ClickOn(receipt, "btnOpenCheck");
    ClickOn(receipt, "btnFNOperation");
    page.edtTagNumber->setText(QStringLiteral("1273"));
    page.dtPickerDate->setDate(QDate(2024, 12, 31));
    // The 500 ms are dropped: tag 1273 is stored as 23:59:59.
    page.dtPickerTime->setTime(QTime(23, 59, 59, 500));
    ClickOn(page, "btnSendTag");
    // An integer tag: a 64-bit number, its low 32 bits sent; junk is refused before the call.
    SelectCode(page.cbTagType, 2);
    page.edtTagNumber->setText(QStringLiteral("30001"));
    // 4294967297 is 2^32 + 1, so only its low 32 bits, 1, reach tag 30001. The operation button
    // binds it to the position, inside 1059.
    page.edtTagValueInt->setText(QStringLiteral("4294967297"));
    ClickOn(page, "btnSendTagOperation");
    page.edtTagValueInt->setText(QStringLiteral("12a"));
    engine->clearCallLog();
    // "12a" is refused before FNSendTag, with exactly one message box.
    ClickOn(page, "btnSendTag");
    EXPECT_EQ(CallCount(QStringLiteral("FNSendTag")), 0);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    boxes.Boxes.clear();
    // A byte in BIN of a given length.
    SelectCode(page.cbTagType, 3);
    page.edtTagNumber->setText(QStringLiteral("30002"));
    page.edtTagValueBin->setText(QStringLiteral("258"));
    page.edtTagValueLength->setText(QStringLiteral("3"));
    // The BIN value goes with the length typed in the length field, 3.
    ClickOn(page, "btnSendTag");
    EXPECT_EQ(LastInputs(QStringLiteral("FNSendTag")).value(QStringLiteral("TagValueLength")).toInt(), 3);

    receipt.edtSumm1->setText(QStringLiteral("100"));
    ClickOn(receipt, "btnFNCloseCheckEx");
    ASSERT_TRUE(boxes.Boxes.empty()) << BoxText().toStdString();
    const QList<TlvNode> nodes = LastStored();
    ASSERT_EQ(Children(nodes, 1273).size(), 1);
    EXPECT_EQ(TlvReader::toTime(Children(nodes, 1273)[0].value), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    const QList<TlvNode> item = Children(nodes, 1059);
    ASSERT_EQ(item.size(), 1);
    ASSERT_EQ(Children(item[0].children, 30001).size(), 1);
    EXPECT_EQ(TlvReader::toUInt(Children(item[0].children, 30001)[0].value), 1u);

    // The description: the type item, the length and the name.
    page.edtTagNumber->setText(QStringLiteral("1228"));
    // The description of 1228 fills in the type item "7.", the length 12 and a name, and enables
    // the string value field.
    ClickOn(page, "btnTagDescription");
    EXPECT_TRUE(page.cbTagType->currentText().startsWith(QStringLiteral("7.")));
    EXPECT_EQ(page.edtTagValueLength->text(), QStringLiteral("12"));
    EXPECT_FALSE(page.edtTagDescription->text().isEmpty());
    EXPECT_TRUE(page.edtTagValueStr->isEnabled());
}

TEST_F(FNReceiptPages, PrintMask)
{
    TfmPrintCheckAttributeParams page;
    // Writes 5 into table 17, row 1, field 12, so reading sets the boxes for bits 0 and 2 only.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::writeCell(s, engine->profile(), 17, 1, 12, 5); }));
    ClickOn(page, "btnRead");
    EXPECT_EQ(page.edtValue->text(), QStringLiteral("5"));
    for (const auto &[box, bit] : page.Boxes)
        EXPECT_EQ(box->isChecked(), bit == 0 || bit == 2) << bit;
    // Boxes[18] carries bit 18, so clicking it makes the value 5 + 262144 = 262149, which btnWrite
    // then stores in the cell.
    page.Boxes[18].first->click();
    EXPECT_EQ(page.edtValue->text(), QString::number(5 + (1 << 18)));
    ClickOn(page, "btnWrite");
    QVariant cell;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { cell = emu::readCell(s, engine->profile(), 17, 1, 12); }));
    EXPECT_EQ(cell.toLongLong(), 5 + (1 << 18));
}
