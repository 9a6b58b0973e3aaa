/*
 * Sends attributes of the current receipt to the fiscal storage through the driver: buyer contact
 * data, a user attribute, correction data, buyer details, an operation attribute, an industry
 * attribute for the receipt or the item, and cashless payment details. Fields are declared in
 * tables that FieldGrid and RowGrid turn into labelled grids. In a TRow, the optional unlabelled
 * check box beside a field decides whether its tag is included. Most groups are sent as one
 * composite tag: the button begins it with BeginSTLVTag, adds the chosen sub-tags and sends it
 * under the same tag number.
 */
#include "testbench/pages/fiscal_storage/fmuFNCheckAttributes.h"

#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/CommonTexts.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimeEdit>
#include <cmath>

namespace {

using F = TField<TfmFNCheckAttributes>;
using B = TButton<TfmFNCheckAttributes>;
using P = TProp;
using Page = TfmFNCheckAttributes;

namespace tags {
// Tag numbers sent by the buttons below; the composite tags (1173 aside) are 1256, 1270, 1261,
// 1260 and 1235, the rest go inside them.
constexpr int correctionType = 1173, groundsNumber = 1179, groundsDate = 1178;
constexpr int customer = 1256, customerName = 1227, customerINN = 1228, birthday = 1243, origin = 1244,
              documentType = 1245, documentData = 1246, address = 1254;
constexpr int operation = 1270, operationID = 1271, operationData = 1272, operationMoment = 1273;
constexpr int industryCheck = 1261, industryItem = 1260, foiv = 1262, industryDate = 1263, industryNumber = 1264,
              industryValue = 1265;
constexpr int cashless = 1235, cashlessSumm = 1082, cashlessSign = 1236, cashlessID = 1237, cashlessDetails = 1238;
} // namespace tags

// The index of "By order" in the correction type list; only that type enables the order number and
// sends tag 1179.
constexpr int kByOrder = 1;
constexpr int kDocumentTypeShownLength = 30;
// The tag type and value length used for the cashless amount, a six-byte number.
constexpr int kVlnType = 3;
constexpr int kCashlessSummLength = 6;
// 2^48 - 1 = 281474976710655 kopecks, the largest amount a six-byte value holds.
constexpr quint64 kMaxSixBytes = (quint64(1) << 48) - 1;

// The number after each text is the item's value; btnCustomerClick sends it as the document type
// string, not the list index.
TItems DocumentTypeItems()
{
    return {{N_("21. Паспорт гражданина Российской Федерации"), 21},
            {N_("22. Паспорт гражданина Российской Федерации, дипломатический паспорт, служебный паспорт, удостоверяющие "
                "личность гражданина Российской Федерации за пределами Российской Федерации"), 22},
            {N_("26. Временное удостоверение личности гражданина Российской Федерации, выдаваемое на период оформления "
                "паспорта гражданина Российской Федерации"), 26},
            {N_("27. Свидетельство о рождении гражданина Российской Федерации (для граждан Российской Федерации в возрасте "
                "до 14 лет)"), 27},
            {N_("28. Иные документы, признаваемые документами, удостоверяющими личность гражданина Российской Федерации в "
                "соответствии с законодательством Российской Федерации"), 28},
            {N_("31. Паспорт иностранного гражданина"), 31},
            {N_("32. Иные документы, признаваемые документами, удостоверяющими личность иностранного гражданина в "
                "соответствии с законодательством Российской Федерации и международным договором Российской Федерации"), 32},
            {N_("33. Документ, выданный иностранным государством и признаваемый в соответствии с международным договором "
                "Российской Федерации в качестве документа, удостоверяющего личность лица без гражданства"), 33},
            {N_("34. Вид на жительство (для лиц без гражданства)"), 34},
            {N_("35. Разрешение на временное проживание (для лиц без гражданства)"), 35},
            {N_("36. Свидетельство о рассмотрении ходатайства о признании лица без гражданства беженцем на территории "
                "Российской Федерации по существу"), 36},
            {N_("37. Удостоверение беженца"), 37},
            {N_("38. Иные документы, признаваемые документами, удостоверяющими личность лиц без гражданства в соответствии "
                "с законодательством Российской Федерации и международным договором Российской Федерации"), 38},
            {N_("40. Документ, удостоверяющий личность лица, не имеющего действительного документа, удостоверяющего "
                "личность, на период рассмотрения заявления о признании гражданином Российской Федерации или о приеме в "
                "гражданство Российской Федерации"), 40}};
}

// A field and the box beside it that decides whether its tag is sent (none: always sent).
struct TRow {
    F Field;
    std::optional<F> Use;
};

// An unlabelled check box for a TRow, checked at start unless Default says otherwise.
F UseBox(QCheckBox *Page::*Member, const char *Name, bool Default = true) { return F::Check(Member, Name, "", Default); }

// Feeds ties each field to a driver property; the buttons name those properties in WriteFields to
// copy just their own fields across.
const F kContactFields[] = {
    F::Text(&Page::edtCustomerEmail, "edtCustomerEmail", N_("E-mail или Тел. покупателя:"), "+79001234567").Feeds(P::CustomerEmail),
    F::Text(&Page::edtSenderEmail, "edtSenderEmail", N_("E-mail отправителя:"), "shop@example.com").Feeds(P::EmailAddress),
    F::Text(&Page::edtUserAttributeName, "edtUserAttributeName", N_("Имя доп. реквизита пользователя:")).Feeds(P::UserAttributeName).MaxLength(64),
    F::Text(&Page::edtUserAttributeValue, "edtUserAttributeValue", N_("Значение доп. реквизита пользователя:"))
        .Feeds(P::UserAttributeValue).MaxLength(256),
};

// The correction type items are indexed 0 and 1, and btnCorrectionClick sends that index as the
// tag value.
const F kCorrectionFields[] = {
    F::List(&Page::cbCorrectionType, "cbCorrectionType", N_("Тип коррекции:"), IndexItems({N_("0. Cамостоятельно "), N_("1. По предписанию")})),
    F::Text(&Page::edtDocNumber, "edtDocNumber", N_("Номер предписания налог. органа:"), "0").MaxLength(32),
    F::Date(&Page::dtpDate, "dtpDate", N_("Дата док-та основания корр.:")),
};

// The INN takes up to 12 digits and citizenship up to 3, with keys limited to digits; citizenship
// starts as "643".
const TRow kCustomerRows[] = {
    {F::Text(&Page::edtCustomer, "edtCustomer", N_("Покупатель:")).MaxLength(256), UseBox(&Page::chkCustomer, "chkCustomer")},
    {F::Text(&Page::edtCustomerINN, "edtCustomerINN", N_("ИНН покупателя:")).MaxLength(12).Keys("[0-9]*"),
     UseBox(&Page::chkCustomerINN, "chkCustomerINN")},
    {F::Date(&Page::dtCustomerBirthday, "dtCustomerBirthday", N_("Д.р.. покупателя:")), UseBox(&Page::chkCustomerBirthday, "chkCustomerBirthday")},
    {F::Text(&Page::edtCustomerOrigin, "edtCustomerOrigin", N_("Гражданство:"), "643").MaxLength(3).Keys("[0-9]*"),
     UseBox(&Page::chkCustomerOrigin, "chkCustomerOrigin")},
    {F::List(&Page::cbCustomerDocumentType, "cbCustomerDocumentType", N_("Вид док-та, удост. личность:"), DocumentTypeItems()),
     UseBox(&Page::chkCustomerDocumentType, "chkCustomerDocumentType")},
    {F::Text(&Page::edtCustomerDocumentData, "edtCustomerDocumentData", N_("Данные док-та, удост. личность:")).MaxLength(64),
     UseBox(&Page::chkCustomerDocumentData, "chkCustomerDocumentData")},
    {F::Text(&Page::edtCustomerAddress, "edtCustomerAddress", N_("Адрес покупателя:")).MaxLength(256),
     UseBox(&Page::chkCustomerAddress, "chkCustomerAddress")},
};

// The time row has no label and no box of its own: its value is added to the date's, and both are
// sent only under chkOperationDateTime.
const TRow kOperationRows[] = {
    {F::Int(&Page::edtOperationID, "edtOperationID", N_("Ид. операции:"), "0").MaxLength(3).Keys("[0-9]*"),
     UseBox(&Page::chkOperationID, "chkOperationID")},
    {F::Text(&Page::edtOperationData, "edtOperationData", N_("Данные операции:")).MaxLength(64), UseBox(&Page::chkOperationData, "chkOperationData")},
    {F::Date(&Page::dtOperationDate, "dtOperationDate", N_("Дата, время операции:")), UseBox(&Page::chkOperationDateTime, "chkOperationDateTime")},
    {F::Time(&Page::dtOperationTime, "dtOperationTime", nullptr), std::nullopt},
};

const TRow kIndustryRows[] = {
    {F::Text(&Page::edtFOIV, "edtFOIV", N_("Ид. ФОИВ:"), "001").MaxLength(3), UseBox(&Page::chkFOIV, "chkFOIV")},
    {F::Date(&Page::dtIndustryDocDate, "dtIndustryDocDate", N_("Дата док-та основан.:")), UseBox(&Page::chkIndustryDocDate, "chkIndustryDocDate")},
    {F::Text(&Page::edtIndustryDocNumber, "edtIndustryDocNumber", N_("№ док-та основания:")).MaxLength(32),
     UseBox(&Page::chkIndustryDocNumber, "chkIndustryDocNumber")},
    {F::Text(&Page::edtIndustryReqValue, "edtIndustryReqValue", N_("Значение отрасл. рекв:")).MaxLength(256),
     UseBox(&Page::chkIndustryReqValue, "chkIndustryReqValue")},
};

// Only the details row has a box, and it starts unchecked; the amount, payment sign and identifier
// are always sent.
const TRow kCashlessRows[] = {
    {F::Text(&Page::edtCashlessSumm, "edtCashlessSumm", N_("Сумма оплаты безнал.:")), std::nullopt},
    {F::Int(&Page::edtCashlessPaymentSign, "edtCashlessPaymentSign", N_("Признак способа оплаты безнал.:"), ""), std::nullopt},
    {F::Text(&Page::edtCashlessID, "edtCashlessID", N_("Индентификаторы безнал. оплаты:")), std::nullopt},
    {F::Text(&Page::edtCashlessDet, "edtCashlessDet", N_("Доп. сведения о безнал. оплате:")), UseBox(&Page::chCashlessDet, "chCashlessDet", false)},
};

// Both vectors get one entry per row, with a null widget where a row has no box, so FieldGridOf
// receives them in parallel.
template <std::size_t N> QLayout *RowGrid(Page *Target, const TRow (&Rows)[N])
{
    std::vector<TFieldWidgets> fields;
    std::vector<QWidget *> uses;
    for (const TRow &r : Rows) {
        fields.push_back(r.Field.Make(Target));
        uses.push_back(r.Use ? r.Use->Make(Target).Control : nullptr);
    }
    return FieldGridOf(fields, uses);
}

const B kContactButtons[] = {
    B("btnCustomerEmail", N_("Передать e-mail (тел.) покупателя")).Click(&Page::btnCustomerEmailClick),
    B("btnSenderEmail", N_("Передать e-mail отправителя")).Click(&Page::btnSenderEmailClick),
    B("btnUserAttribute", N_("Передать доп. реквизит пользователя")).Click(&Page::btnUserAttributeClick),
};
const B kCorrectionButtons[] = {B("btnCorrection", N_("Передать данные коррекции")).Click(&Page::btnCorrectionClick)};
const B kCustomerButtons[] = {B("btnCustomer", N_("Передать сведения о покупателе")).Click(&Page::btnCustomerClick)};
const B kOperationButtons[] = {B("btnOperationAttribute", N_("Передать операционный реквизит")).Click(&Page::btnOperationAttributeClick)};
const B kIndustryButtons[] = {
    B("btnIndustryCheck", N_("Передать рекв. чека")).Click(&Page::btnIndustryCheckClick),
    B("btnIndustryItem", N_("Передать рекв. предмета расчета")).Click(&Page::btnIndustryItemClick),
};
const B kCashlessButtons[] = {B("btnCashless", N_("Передать сведения безнал. оплаты")).Click(&Page::btnCashlessClick)};

// Dates sent as string tags (birthday, industry document date) use this day.month.year text, while
// correction and operation moments go as Unix time.
QString DateText(QDateEdit *Edit) { return Edit->date().toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

// Converts the amount into whole kopecks. A comma is taken as the decimal point, and the text must
// be digits with an optional leading plus and fraction. A sign other than plus, an exponent, a
// leading point or empty text fails. For example, "1,5" gives 150, and "0,125" gives 12.5, which
// rounds to 12. Values below zero, beyond six bytes or not a finite number raise EConvertError,
// with the field's name on a second line.
quint64 CashlessAmountKopecks(const QString &Text, const QString &FieldName)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*\+?\d+(\.\d*)?\s*$)"));
    const QString text = QString(Text).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = number.match(text).hasMatch();
    const double value = ok ? text.trimmed().toDouble(&ok) : 0.0;
    const double kopecks = std::nearbyint(value * 100.0); // the default rounding: halves to even
    if (!ok || !std::isfinite(kopecks) || kopecks < 0 || kopecks > double(kMaxSixBytes))
        throw EConvertError(GetRes(CommonTexts::InvalidFieldValue) + QLatin1Char('\n') + FieldName);
    return quint64(kopecks);
}

TfmFNCheckAttributes::TfmFNCheckAttributes(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Атрибуты чека"));
    QWidget *contact = Group(N_("Реквизиты чека"), Column({FieldGrid(this, kContactFields), ButtonColumn(this, kContactButtons)}), "gbContact");
    QWidget *correction = Group(N_("Атрибуты чека коррекции"), Column({FieldGrid(this, kCorrectionFields), ButtonRow(this, kCorrectionButtons)}),
                                "gbCorrection");
    QWidget *customer = Group(N_("Сведения о покупателе (ФФД 1.2)"), Column({RowGrid(this, kCustomerRows), ButtonRow(this, kCustomerButtons)}),
                              "gbCustomer");
    QWidget *operation = Group(N_("Операционный реквизит чека (ФФД 1.2)"),
                               Column({RowGrid(this, kOperationRows), ButtonRow(this, kOperationButtons)}), "gbOperation");
    QWidget *industry = Group(N_("Отраслевой реквизит (ФФД 1.2)"), Column({RowGrid(this, kIndustryRows), ButtonRow(this, kIndustryButtons)}),
                              "gbIndustry");
    QWidget *cashless = Group(N_("Сведения об оплате безналичными"), Column({RowGrid(this, kCashlessRows), ButtonRow(this, kCashlessButtons)}),
                              "gbCashless");
    SetPageLayout(this, Row({{Column({contact, correction, cashless, Stretch()}), 1},
                             {Column({customer, operation, industry, Stretch()}), 1}}));
    // The legal names of the document types are long: the list shows them in full when it opens.
    cbCustomerDocumentType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbCustomerDocumentType->setMinimumContentsLength(kDocumentTypeShownLength);
    cbCustomerDocumentType->view()->setMinimumWidth(cbCustomerDocumentType->view()->sizeHintForColumn(0));
    // Each change of the correction type re-runs UpdatePage to enable or disable the order number.
    connect(cbCorrectionType, &QComboBox::currentIndexChanged, this, [this] { UpdatePage(); });
    UpdatePage();
}

// The order number is editable only for correction by order.
void TfmFNCheckAttributes::UpdatePage() { edtDocNumber->setEnabled(cbCorrectionType->currentIndex() == kByOrder); }

// The customer e-mail field's content is copied into the driver's CustomerEmail property, then
// sent.
void TfmFNCheckAttributes::btnCustomerEmailClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, {P::CustomerEmail});
        Check(d.FNSendCustomerEmail());
    });
}

void TfmFNCheckAttributes::btnSenderEmailClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, {P::EmailAddress});
        Check(d.FNSendSenderEmail());
    });
}

void TfmFNCheckAttributes::btnUserAttributeClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The name and the value are copied together, as one send carries both.
        WriteFields(this, d, {P::UserAttributeName, P::UserAttributeValue});
        Check(d.FNSendUserAttribute());
    });
}

void TfmFNCheckAttributes::btnCorrectionClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        const int type = cbCorrectionType->currentIndex();
        // The type goes as a plain integer tag and is checked before the order number and date
        // follow; the grounds date is sent for either type.
        d.SetTagNumber(tags::correctionType);
        d.SetTagType(0);
        d.SetTagValueInt(type);
        Check(d.FNSendTag());
        if (type == kByOrder)
            d.SendTagStr(tags::groundsNumber, edtDocNumber->text());
        d.SendTagUnixTime(tags::groundsDate, FieldValue(dtpDate).toDouble());
    });
}

void TfmFNCheckAttributes::btnCustomerClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // Only the checked parts are added, each as a string. With every box cleared, the
        // composite tag is still sent with no sub-tags.
        d.BeginSTLVTag(tags::customer);
        const struct {
            QCheckBox *Use;
            int Tag;
            QString Value;
        } parts[] = {
            {chkCustomer, tags::customerName, edtCustomer->text()},
            {chkCustomerINN, tags::customerINN, edtCustomerINN->text()},
            {chkCustomerBirthday, tags::birthday, DateText(dtCustomerBirthday)},
            {chkCustomerOrigin, tags::origin, edtCustomerOrigin->text()},
            {chkCustomerDocumentType, tags::documentType, FieldValue(cbCustomerDocumentType).toString()},
            {chkCustomerDocumentData, tags::documentData, edtCustomerDocumentData->text()},
            {chkCustomerAddress, tags::address, edtCustomerAddress->text()},
        };
        for (const auto &part : parts)
            if (part.Use->isChecked())
                d.AddTagStr(part.Tag, part.Value);
        d.SendSTLVTag(tags::customer);
    });
}

void TfmFNCheckAttributes::btnOperationAttributeClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.BeginSTLVTag(tags::operation);
        if (chkOperationID->isChecked())
            d.AddTagByte(tags::operationID, int(FieldValue(edtOperationID).toLongLong()));
        if (chkOperationData->isChecked())
            d.AddTagStr(tags::operationData, edtOperationData->text());
        if (chkOperationDateTime->isChecked())
            d.AddTagUnixTime(tags::operationMoment, FieldValue(dtOperationDate).toDouble() + FieldValue(dtOperationTime).toDouble());
        d.SendSTLVTag(tags::operation);
    });
}

// With Separately, each checked part goes out at once as its own operation tag. Otherwise the
// parts are added to a composite tag that the caller must already have begun and must send
// afterwards.
void TfmFNCheckAttributes::SendIndustry(TDriver &d, bool Separately)
{
    const struct {
        QCheckBox *Use;
        int Tag;
        QString Value;
    } parts[] = {
        {chkFOIV, tags::foiv, edtFOIV->text()},
        {chkIndustryDocDate, tags::industryDate, DateText(dtIndustryDocDate)},
        {chkIndustryDocNumber, tags::industryNumber, edtIndustryDocNumber->text()},
        {chkIndustryReqValue, tags::industryValue, edtIndustryReqValue->text()},
    };
    for (const auto &part : parts) {
        if (!part.Use->isChecked())
            continue;
        if (Separately)
            d.SendTagStrOperation(part.Tag, part.Value);
        else
            d.AddTagStr(part.Tag, part.Value);
    }
}

void TfmFNCheckAttributes::btnIndustryCheckClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.BeginSTLVTag(tags::industryCheck);
        SendIndustry(d, false);
        d.SendSTLVTag(tags::industryCheck);
    });
}

void TfmFNCheckAttributes::btnIndustryItemClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // Without CapCashCore, the item's industry parts go out one by one with no 1260 wrapper;
        // otherwise they are wrapped in 1260 and sent as an operation tag.
        if (!d.CapCashCore()) {
            SendIndustry(d, true);
            return;
        }
        d.BeginSTLVTag(tags::industryItem);
        SendIndustry(d, false);
        d.SendSTLVTagOperation(tags::industryItem);
    });
}

void TfmFNCheckAttributes::btnCashlessClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.BeginSTLVTag(tags::cashless);
        // The amount is converted after the composite tag is begun. A bad amount raises before any
        // sub-tag is added, so tag 1235 is not sent.
        const quint64 kopecks = CashlessAmountKopecks(edtCashlessSumm->text(), FieldErrorName(edtCashlessSumm));
        // The amount tag is built by hand as a VLN of six bytes, holding the kopecks as decimal
        // text. For example, "12.30" is sent as "1230".
        d.SetTagNumber(tags::cashlessSumm);
        d.SetTagType(kVlnType);
        d.SetTagValueLength(kCashlessSummLength);
        d.SetTagValueVLN(QString::number(kopecks));
        d.FNAddTag();
        // The payment sign and the identifiers are always added, even when empty; the details only
        // when chCashlessDet is checked.
        d.AddTagByte(tags::cashlessSign, int(FieldValue(edtCashlessPaymentSign).toLongLong()));
        d.AddTagStr(tags::cashlessID, edtCashlessID->text());
        if (chCashlessDet->isChecked())
            d.AddTagStr(tags::cashlessDetails, edtCashlessDet->text());
        d.SendSTLVTag(tags::cashless);
    });
}
