/*
 * Backs the fiscalization page. Fields and buttons come from tables, and three groups of check
 * boxes (tax systems, work modes, additional work modes), switched by a tab bar, keep the
 * read-only numeric fields in step with bit masks. The build actions ask the OSU question and
 * check the INN length. They then write the time zone, the automat number and the table fields,
 * and run the registration or reregistration report under a raised time-out. The result queries
 * fill the report and copy the storage's values back into the fields and boxes, so a result can be
 * edited and sent again.
 */
#include "testbench/pages/fiscal_storage/fmuFNFiscalization.h"

#include "common/BinUtils.h"
#include "common/CodeTable.h"
#include "common/DateText.h"
#include "common/Errors.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/fmuReasonCodes.h"
#include "testbench/pages/fiscal_storage/untFNReport.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QValidator>
#include <cmath>

namespace {

using F = TField<TfmFNFiscalization>;
using B = TButton<TfmFNFiscalization>;
using P = TProp;

// INN lengths used by CheckINNLength and the validator: 12 for the first entry of the INN type
// list, 10 for the second.
constexpr int kInnLengthPerson = 12;
constexpr int kInnLengthCompany = 10;
// Lowest driver time-out that TRegistrationTimeout allows while a report is built.
constexpr int kMinRegistrationTimeout = 10000;
// Table and field numbers that the build and result actions read and write. The fiscal table
// number goes through CorrectTableNumber before use.
constexpr int kTimeZoneTable = 17;
constexpr int kTimeZoneField = 66;
constexpr int kAutomatTableParam = 75;
constexpr int kFiscalTable = 18;
constexpr int kWorkModeExField = 21;
constexpr int kReasonCodesField = 22;
constexpr int kInnOfdField = 12;
constexpr int kFfdTable = 17;
constexpr int kFfdField = 17;
// The reason mask is written only when the FFD value read from the table is greater than this.
constexpr int kFfd105 = 2;
// Index of the automatic-mode box in WorkModeBoxes; it also enables the automat number field and
// adds the automat table write.
constexpr int kAutomaticBit = 2;
// Work modes and additional modes of the special operating conditions.
constexpr int kCateringBit = 6;
constexpr int kWholesaleBit = 7;
// Same value as kWholesaleBit, but it indexes WorkModeExBoxes.
constexpr int kVendingBit = 7;
// Answers of a register that does not know the command.
constexpr int kUnknownCommandCodes[] = {51, 55};
// OSU status that CheckAndQueryForOSU treats as the storage lacking OSU.
constexpr int kOsuNotSupported = 255;
// Number of entries in TimeZoneItems and kZoneHints.
constexpr int kZoneCount = 11;
constexpr int kButtonColumns = 1;
// Minimum width, in characters, of the three lists.
constexpr int kListChars = 20;
constexpr int kMemoMinHeight = 80;

// Tool tip of each box marked NeedsOsu, and the text of the note under the boxes.
const char *const kOsuHint = N_("Требуется ФФД 1.2 и ФН с поддержкой ОСУ");

TItems TimeZoneItems()
{
    // Index 0 of cbTimeZone is zone 1; the code adds 1 both when it writes the zone and when it
    // picks its hint.
    return IndexItems({N_("1-я часовая зона (МСК-1, UTC+2)"), N_("2-я часовая зона (МСК, UTC+3)"),
                       N_("3-я часовая зона (МСК+1, UTC+4)"), N_("4-я часовая зона (МСК+2, UTC+5)"),
                       N_("5-я часовая зона (МСК+3, UTC+6)"), N_("6-я часовая зона (МСК+4, UTC+7)"),
                       N_("7-я часовая зона (МСК+5, UTC+8)"), N_("8-я часовая зона (МСК+6, UTC+9)"),
                       N_("9-я часовая зона (МСК+7, UTC+10)"), N_("10-я часовая зона (МСК+8, UTC+11)"),
                       N_("11-я часовая зона (МСК+9, UTC+12)")},
                      1);
}

// The hint of each zone: its title, its offset in words and its UTC offset, then its regions.
const char *const kZoneHints[kZoneCount] = {
    N_("1-я часовая зона (МСК-1, московское время минус 1 час, UTC+2):\nКалининградская область"),
    N_("2-я часовая зона (МСК, московское время, UTC+3):\nРеспублика Адыгея, Республика Дагестан, Республика Ингушетия, "
       "Кабардино-Балкарская Республика, Республика Калмыкия, Карачаево-Черкесская Республика, Республика Карелия, "
       "Республика Коми, Республика Крым, Республика Марий Эл, Республика Мордовия, Республика Северная Осетия - Алания, "
       "Республика Татарстан, Чеченская Республика, Чувашская Республика, Краснодарский край, Ставропольский край, "
       "Архангельская, Белгородская, Брянская, Владимирская, Волгоградская, Вологодская, Воронежская, Ивановская, "
       "Калужская, Кировская, Костромская, Курская, Ленинградская, Липецкая, Московская, Мурманская, Нижегородская, "
       "Новгородская, Орловская, Пензенская, Псковская, Ростовская, Рязанская, Смоленская, Тамбовская, Тверская, "
       "Тульская, Ярославская области, города Москва, Санкт-Петербург и Севастополь, Ненецкий автономный округ"),
    N_("3-я часовая зона (МСК+1, московское время плюс 1 час, UTC+4):\nУдмуртская Республика, Астраханская, "
       "Самарская, Саратовская и Ульяновская области"),
    N_("4-я часовая зона (МСК+2, московское время плюс 2 часа, UTC+5):\nРеспублика Башкортостан, Пермский край, "
       "Курганская, Оренбургская, Свердловская, Тюменская и Челябинская области, Ханты-Мансийский автономный округ - Югра, "
       "Ямало-Ненецкий автономный округ"),
    N_("5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область"),
    N_("6-я часовая зона (МСК+4, московское время плюс 4 часа, UTC+7):\nРеспублика Алтай, Республика Тыва, "
       "Республика Хакасия, Алтайский край, Красноярский край, Кемеровская, Новосибирская и Томская области"),
    N_("7-я часовая зона (МСК+5, московское время плюс 5 часов, UTC+8): Республика Бурятия, Иркутская область"),
    N_("8-я часовая зона (МСК+6, московское время плюс 6 часов, UTC+9):\nРеспублика Саха (Якутия) (часть), "
       "Забайкальский край, Амурская область"),
    N_("9-я часовая зона (МСК+7, московское время плюс 7 часов, UTC+10):\nРеспублика Саха (Якутия) (часть), "
       "Приморский край, Хабаровский край, Еврейская автономная область"),
    N_("10-я часовая зона (МСК+8, московское время плюс 8 часов, UTC+11):\nРеспублика Саха (Якутия) (часть), "
       "Магаданская и Сахалинская области"),
    N_("11-я часовая зона (МСК+9, московское время плюс 9 часов, UTC+12): Камчатский край, Чукотский автономный округ"),
};

// cbReasonCode's index plus 1 is the reason code sent, so its first entry stands for code 1.
const F kFields[] = {
    F::Text(&TfmFNFiscalization::edtINN, "edtINN", N_("ИНН:"), "123456789012"),
    F::List(&TfmFNFiscalization::cbINNType, "cbINNType", N_("Тип ИНН:"), IndexItems({N_("ИП (12 цифр)"), N_("ЮР. лицо (10 цифр)")})),
    F::Text(&TfmFNFiscalization::edtKKTRegistrationNumber, "edtKKTRegistrationNumber", N_("РНМ ККТ:")),
    F::Output(&TfmFNFiscalization::edtTaxType, "edtTaxType", N_("Код налогообложения:")),
    F::Output(&TfmFNFiscalization::edtWorkMode, "edtWorkMode", N_("Режим работы:")),
    F::Output(&TfmFNFiscalization::edtWorkModeEx, "edtWorkModeEx", N_("Расш. режим работы:")),
    F::Text(&TfmFNFiscalization::edtAutomatNumber, "edtAutomatNumber", N_("Номер автомата:")),
    F::List(&TfmFNFiscalization::cbTimeZone, "cbTimeZone", N_("Час. зона расчета:"), TimeZoneItems(), -1),
    F::List(&TfmFNFiscalization::cbReportTypeInt, "cbReportTypeInt", N_("Тип отчета:"),
            IndexItems({N_("Отчет о регистрации ККТ"), N_("Отчет об изменении параметров регистрации ККТ в связи с заменой ФН"),
                        N_("Отчет об изменении параметров регистрации ККТ без замены ФН")})),
    F::List(&TfmFNFiscalization::cbReasonCode, "cbReasonCode", N_("Код причины перерегистрации:"),
            IndexItems({N_("1. Замена ФН"), N_("2. Замена ОФД"), N_("3. Изменение реквизитов"), N_("4. Изменение настроек ККТ")}, 1), 1),
    F::Int(&TfmFNFiscalization::edtReasonCodeEx, "edtReasonCodeEx", N_("Коды причин изм. сведений о ККТ (ФФД 1.2):"), "0")
        .Range(0, 0xFFFFFFFFLL)
        .SideButton(&TfmFNFiscalization::btn1, "btn1", "...", &TfmFNFiscalization::ReasonCodesClick),
    F::Int(&TfmFNFiscalization::edtRegistrationNumber, "edtRegistrationNumber", N_("Номер фискализации:"), "1"),
    F::Int(&TfmFNFiscalization::edtTagNumber, "edtTagNumber", N_("Номер тега:"), "0"),
};

const B kButtons[] = {
    B("btnFNBeginFiscalization", N_("Начать отчет о регистрации ККТ")).Click(&TfmFNFiscalization::BeginFiscalizationClick),
    B("btnFNFiscalization", N_("Сформировать отчет о регистрации ККТ")).Click(&TfmFNFiscalization::FiscalizationClick),
    B("btnFNBuildReregistrationReport", N_("Сформ. отчет о перерегистрации ККТ"))
        .Click(&TfmFNFiscalization::BuildReregistrationReportClick),
    B("btnFNGetFiscalizationResult", N_("Запрос итогов фискализации")).Click(&TfmFNFiscalization::GetFiscalizationResultClick),
    B("btnFNGetFiscalizationResultByNumber", N_("Запрос итогов фискализ. по номеру"))
        .Click(&TfmFNFiscalization::GetFiscalizationResultByNumberClick),
    B("btnReadRegistrationDoc", N_("Запрос документа о регистрации")).Click(&TfmFNFiscalization::ReadRegistrationDocClick),
    B("btnReadRegistrationTag", N_("Запрос тега документа о регистрации")).Click(&TfmFNFiscalization::ReadRegistrationTagClick),
};

// One check box. Bit is its bit in the mask, but the two work mode groups use the box's position
// in their vector instead; that matches Bit because their bits run 0 to 7 in order. NeedsOsu adds
// the OSU hint.
struct TBox {
    int Bit;
    const char *Name;
    const char *Caption;
    bool NeedsOsu;
};

// Bit 3 has no box, so the tax boxes keep their bit beside them in TaxBoxes.
const TBox kTaxBoxes[] = {
    {0, "chbTax0", N_("ОСН"), false},      {1, "chbTax1", N_("УСН доход"), false}, {2, "chbTax2", N_("УСН доход минус расход"), false},
    {4, "chbTax4", N_("ЕСХН"), false},     {5, "chbTax5", N_("ПСН"), false},
};

const TBox kWorkModeBoxes[] = {
    {0, "chbWorkMode0", N_("Шифрование"), false},
    {1, "chbWorkMode1", N_("Автономный режим"), false},
    {2, "chbWorkMode2", N_("Автоматический режим"), false},
    {3, "chbWorkMode3", N_("Применение в сфере услуг"), false},
    {4, "chbWorkMode4", N_("Режим БСО"), false},
    {5, "chbWorkMode5", N_("Применение в Интернет "), false},
    {6, "chbWorkMode6", N_("ККТ в обществ. питании*"), true},
    {7, "chbWorkMode7", N_("Опт. торговля с организациями и ИП*"), true},
};

const TBox kWorkModeExBoxes[] = {
    {0, "chkWorkModeEx0", N_("Продажа подакцизн. товара"), false},
    {1, "chkWorkModeEx1", N_("Проведение азартных игр"), false},
    {2, "chkWorkModeEx2", N_("Проведение лотереи"), false},
    {3, "chkWorkModeEx3", N_("Призн. устан. принтера в автомате"), false},
    {4, "chkWorkModeEx4", N_("Торговля маркиров. товарами (1.2)"), false},
    {5, "chkWorkModeEx5", N_("Ломбардная деятельность (1.2)"), false},
    {6, "chkWorkModeEx6", N_("Страховая деятельность (1.2)"), false},
    {7, "chkWorkModeEx7", N_("ККТ с торговым автоматом (1.2) *"), true},
};

QCheckBox *MakeBox(QWidget *Page, const TBox &Box)
{
    auto *box = new QCheckBox(GetRes(Box.Caption), Page);
    box->setObjectName(QString::fromLatin1(Box.Name));
    if (Box.NeedsOsu)
        box->setToolTip(GetRes(kOsuHint));
    return box;
}

// Box i gives bit i: the first and third boxes checked give 1 + 4 = 5.
quint32 MaskOf(const std::vector<QCheckBox *> &Boxes)
{
    quint32 mask = 0;
    for (size_t bit = 0; bit < Boxes.size(); ++bit)
        if (Boxes[bit]->isChecked())
            mask |= 1u << bit;
    return mask;
}

// Two spaces set each bit's row under its number in the report.
QString Indented(const TBitText &Row) { return QStringLiteral("  ") + BitLabel(Row); }

// The INN field takes digits and the full stop, up to the length of the taxpayer type. A text
// longer than that (typed before the type changed) stays as it is until it is edited, so that
// the length check can name it.
class TINNValidator : public QValidator {
public:
    using QValidator::QValidator;
    void SetLimit(int Limit) { FLimit = Limit; }
    // Rejects any character other than digits and '.', then any text over the limit. With a limit
    // of 10 an eleventh digit is Invalid, so the keystroke is refused. The cursor position is not
    // used.
    State validate(QString &Input, int &) const override
    {
        for (QChar ch : Input)
            if (!ch.isDigit() && ch != QLatin1Char('.'))
                return Invalid;
        return Input.size() <= FLimit ? Acceptable : Invalid;
    }

private:
    int FLimit = kInnLengthPerson;
};

// The driver's time-out, raised for the registration report and restored on every exit.
class TRegistrationTimeout {
public:
    // The time-out is raised only when it is below kMinRegistrationTimeout: 3000 becomes 10000 for
    // the report, while 20000 stays as it is.
    explicit TRegistrationTimeout(TDriver &Driver) : FDriver(Driver), FSaved(Driver.Timeout())
    {
        if (FSaved < kMinRegistrationTimeout)
            FDriver.SetTimeout(kMinRegistrationTimeout);
    }
    ~TRegistrationTimeout() { FDriver.SetTimeout(FSaved); }
    TRegistrationTimeout(const TRegistrationTimeout &) = delete;
    TRegistrationTimeout &operator=(const TRegistrationTimeout &) = delete;

private:
    TDriver &FDriver;
    int FSaved;
};

} // namespace

// Each box's toggled signal rewrites its mask field. The tax boxes keep their bits in TaxBoxes;
// the mode boxes keep only their order.
TfmFNFiscalization::TfmFNFiscalization(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Фискализация ФН"));
    auto *taxes = new QVBoxLayout;
    for (const TBox &b : kTaxBoxes) {
        QCheckBox *box = MakeBox(this, b);
        connect(box, &QCheckBox::toggled, this, &TfmFNFiscalization::TaxSystemClick);
        TaxBoxes.emplace_back(box, b.Bit);
        taxes->addWidget(box);
    }
    taxes->addStretch(1);
    auto *modes = new QVBoxLayout;
    for (const TBox &b : kWorkModeBoxes) {
        QCheckBox *box = MakeBox(this, b);
        connect(box, &QCheckBox::toggled, this, &TfmFNFiscalization::WorkModeClick);
        WorkModeBoxes.push_back(box);
        modes->addWidget(box);
    }
    auto *modesEx = new QVBoxLayout;
    for (const TBox &b : kWorkModeExBoxes) {
        QCheckBox *box = MakeBox(this, b);
        connect(box, &QCheckBox::toggled, this, &TfmFNFiscalization::WorkModeClick);
        WorkModeExBoxes.push_back(box);
        modesEx->addWidget(box);
    }
    auto *osuNote = new QLabel(QStringLiteral("* ") + GetRes(kOsuHint), this);
    osuNote->setObjectName(QStringLiteral("lblOsu"));
    osuNote->setWordWrap(true);

    // The three groups of boxes share one place, one shown at a time, chosen by the tabs above
    // them; the fields and the report on the left, the boxes and the buttons on the right.
    QWidget *const groups[] = {Group(N_("Налогообложение"), taxes, "gbTaxSystem"),
                               Group(N_("Режим работы"), modes, "gbWorkMode"),
                               Group(N_("Расширенный режим работы"), modesEx, "gbWorkModeEx")};
    auto *groupTabs = new QTabBar(this);
    SetTag(groupTabs, kTagNoSave);
    groupTabs->setExpanding(false);
    groupTabs->setElideMode(Qt::ElideNone);
    groupTabs->setUsesScrollButtons(true);
    for (QWidget *group : groups) {
        // Each group is taken as a QGroupBox so that its title can become its tab's text.
        auto *box = static_cast<QGroupBox *>(group);
        groupTabs->addTab(box->title());
        box->setTitle(QString()); // the tab names it
    }
    // groups is captured by value, so the lambda keeps its own copies of the three pointers after
    // the constructor returns.
    connect(groupTabs, &QTabBar::currentChanged, this, [groups](int shown) {
        for (int i = 0; i < int(std::size(groups)); ++i)
            groups[i]->setVisible(i == shown);
    });
    // Only the first group is shown at the start, matching the first tab.
    groups[1]->hide();
    groups[2]->hide();

    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), {ReportArea(this, &TfmFNFiscalization::Memo), 1}}), 1},
                             Column({groupTabs, groups[0], groups[1], groups[2], osuNote,
                                     ButtonGrid(this, kButtons, kButtonColumns), Stretch()})}));
    // The report takes the height that is left and asks for none of its own: the page then fits
    // the window without scrolling.
    Memo->setSizePolicy(Memo->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    Memo->setMinimumHeight(kMemoMinHeight);
    // The longest label wraps, so that the fields leave room for the boxes.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy() == edtReasonCodeEx)
            label->setWordWrap(true);

    // The validator is a child of the field, which lets UpdateForm find it and change its limit.
    edtINN->setValidator(new TINNValidator(edtINN));
    edtTaxType->setText(QStringLiteral("0"));
    edtWorkMode->setText(QStringLiteral("0"));
    edtWorkModeEx->setText(QStringLiteral("0"));
    // Changing the INN type re-runs UpdateForm, which sets the validator's limit for the new type.
    connect(cbINNType, &QComboBox::currentIndexChanged, this, [this] { UpdateForm(); });
    connect(cbTimeZone, &QComboBox::currentIndexChanged, this, &TfmFNFiscalization::TimeZoneChanged);
    // The lists stay narrow; the report types are long, so their open list is as wide as its
    // widest item.
    for (QComboBox *list : {cbTimeZone, cbReportTypeInt, cbReasonCode}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(kListChars);
    }
    // The open list gets the pixel width of the widest report type, plus a small margin.
    QFontMetrics metrics(cbReportTypeInt->font());
    int widest = 0;
    for (int i = 0; i < cbReportTypeInt->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(cbReportTypeInt->itemText(i)));
    cbReportTypeInt->view()->setMinimumWidth(widest + 10);
    // Sets the automat field and the INN limit for the initial state.
    UpdateForm();
}

void TfmFNFiscalization::UpdatePage() { UpdateForm(); }

void TfmFNFiscalization::TaxSystemClick()
{
    quint32 mask = 0;
    for (const auto &[box, bit] : TaxBoxes)
        if (box->isChecked())
            mask |= 1u << bit;
    edtTaxType->setText(QString::number(mask));
}

void TfmFNFiscalization::WorkModeClick()
{
    edtWorkMode->setText(QString::number(MaskOf(WorkModeBoxes)));
    edtWorkModeEx->setText(QString::number(MaskOf(WorkModeExBoxes)));
    UpdateForm();
}

void TfmFNFiscalization::UpdateForm()
{
    // Clears the chosen zone on every call, which includes each mode box toggle and each page
    // update; a zone is then written only after the user picks one again.
    cbTimeZone->setCurrentIndex(-1);
    const bool automatic = WorkModeBoxes[kAutomaticBit]->isChecked();
    edtAutomatNumber->setEnabled(automatic);
    // When no validator is found, only the limit change is skipped.
    if (auto *validator = edtINN->findChild<TINNValidator *>())
        validator->SetLimit(cbINNType->currentIndex() == 1 ? kInnLengthCompany : kInnLengthPerson);
}

QString TfmFNFiscalization::TimeZoneHint(int Zone)
{
    // Zones run from 1 to 11. TimeZoneChanged passes index + 1, so "no choice" (-1) arrives as 0
    // and gives the prompt.
    if (Zone < 1 || Zone > kZoneCount)
        return GetRes("Выберите часовой пояс, если необходимо");
    return GetRes(kZoneHints[Zone - 1]);
}

void TfmFNFiscalization::TimeZoneChanged() { cbTimeZone->setToolTip(TimeZoneHint(cbTimeZone->currentIndex() + 1)); }

bool TfmFNFiscalization::CheckAndQueryForOSU()
{
    // Returns true at once when none of the three boxes that need OSU is checked. Otherwise either
    // answer below produces a question, and the user's reply decides; any other outcome goes on
    // without asking.
    if (!WorkModeExBoxes[kVendingBit]->isChecked() && !WorkModeBoxes[kCateringBit]->isChecked()
        && !WorkModeBoxes[kWholesaleBit]->isChecked())
        return true;
    TDriver &d = *Driver();
    const int rc = d.FNGetOSUSupportStatus();
    QString question;
    if (rc == kUnknownCommandCodes[0] || rc == kUnknownCommandCodes[1])
        question = GetRes("Текущая прошивка ККТ \nне поддерживает следующие параметры: \n ККТ в обществ. питании,\n Опт. торговля с "
                          "организациями и ИП,\n ККТ с торговым автоматом.\nПродолжить в любом случае?");
    else if (d.FNOSUSupportStatus() == kOsuNotSupported)
        question = GetRes("ФН не поддерживает ОСУ.\nСледующие параметры не поддерживаются:\n ККТ в обществ. питании,\n Опт. торговля с "
                          "организациями и ИП,\n ККТ с торговым автоматом.\nПродолжить в любом случае?");
    return question.isEmpty() || WarnOkCancel(this, GetRes("Внимание"), question);
}

// Counts characters, not digits, so a '.' that the validator allows also counts toward the length.
void TfmFNFiscalization::CheckINNLength() const
{
    if (cbINNType->currentIndex() == 1) {
        if (edtINN->text().size() != kInnLengthCompany)
            throw EError(GetRes("Длина ИНН должна быть 10 символов"));
    } else if (edtINN->text().size() != kInnLengthPerson) {
        throw EError(GetRes("Длина ИНН должна быть 12 символов"));
    }
}

void TfmFNFiscalization::BeginFiscalizationClick()
{
    RunGuarded([this] {
        // The OSU question is asked outside RunOperation, so a refusal sends nothing to the
        // driver.
        if (!CheckAndQueryForOSU())
            return;
        RunOperation([this] {
            TDriver &d = *Driver();
            // The report type is cbReportTypeInt's index.
            d.SetReportTypeInt(cbReportTypeInt->currentIndex());
            Check(d.FNBeginRegistrationReport());
        });
    });
}

void TfmFNFiscalization::FiscalizationClick() { BuildReport(false); }
void TfmFNFiscalization::BuildReregistrationReportClick() { BuildReport(true); }

void TfmFNFiscalization::BuildReport(bool Reregistration)
{
    RunGuarded([this, Reregistration] {
        if (!CheckAndQueryForOSU())
            return;
        CheckINNLength();
        // The reason mask is read before anything is written, so that a bad text changes nothing.
        const quint32 reasons = static_cast<quint32>(FieldValue(edtReasonCodeEx).toLongLong());
        // The zone is written only for the first registration and only when one is chosen, so
        // index 0 is written as zone 1. This happens before RunReport starts its report.
        if (!Reregistration && cbTimeZone->currentIndex() >= 0)
            Driver()->WriteTableInt(kTimeZoneTable, 1, cbTimeZone->currentIndex() + 1, kTimeZoneField);
        RunReport(*this, [&](TReportLines &r, TDriver &d) {
            r.AddMemoLine(Reregistration ? GetRes("Сформировать отчет о перерегистрации") : GetRes("Сформировать отчет о регистрации ККТ"));
            r.AddSeparator();
            if (Reregistration)
                d.SetRegistrationReasonCode(cbReasonCode->currentIndex() + 1);
            d.SetINN(edtINN->text());
            d.SetKKTRegistrationNumber(edtKKTRegistrationNumber->text().trimmed());
            d.SetTaxType(edtTaxType->text().toInt());
            d.SetWorkMode(edtWorkMode->text().toInt());
            // With automatic mode on, model parameter kAutomatTableParam gives the number of the
            // table that holds the automat number, which is written to row 1, field 1.
            if (WorkModeBoxes[kAutomaticBit]->isChecked()) {
                d.SetModelParamNumber(kAutomatTableParam);
                Check(d.ReadModelParamValue());
                d.SetTableNumber(d.ModelParamValue().toInt());
                d.SetRowNumber(1);
                d.SetFieldNumber(1);
                d.SetValueOfFieldString(edtAutomatNumber->text());
                Check(d.WriteTable());
            }
            // Only a register that is not IsModelType2 gets the additional mode mask, and the
            // reason mask when the FFD value exceeds kFfd105.
            if (!d.IsModelType2()) {
                const int table = d.CorrectTableNumber(kFiscalTable);
                d.WriteTableInt(table, 1, int(MaskOf(WorkModeExBoxes)), kWorkModeExField);
                if (d.ReadTableInt(kFfdTable, 1, kFfdField) > kFfd105)
                    d.WriteTableInt(table, 1, static_cast<int>(reasons), kReasonCodesField);
            }
            {
                TRegistrationTimeout timeout(d);
                Check(Reregistration ? d.FNBuildReregistrationReport() : d.FNBuildRegistrationReport());
            }
            // The document number and fiscal sign are the ones the driver holds after the report
            // call.
            r.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
            r.AddLine(GetRes("Фискальный признак"), UInt32Text(d.FiscalSign()));
        });
    });
}

void TfmFNFiscalization::AddTaxSystemBlock(TReportLines &r, int TaxType)
{
    // Fills the field, one yes/no row per bit, and the boxes, all from the same mask.
    edtTaxType->setText(QString::number(TaxType));
    r.AddLine(GetRes("Код сист. налогообложения"), QString::number(TaxType));
    for (const TBitText &row : TaxSystemBits())
        r.AddBool(Indented(row), BitIsSet(static_cast<quint32>(TaxType), row));
    for (const auto &[box, bit] : TaxBoxes)
        box->setChecked((TaxType >> bit) & 1);
}

void TfmFNFiscalization::AddWorkModeBlock(TReportLines &r, int WorkMode)
{
    edtWorkMode->setText(QString::number(WorkMode));
    r.AddLine(GetRes("Режим работы"), QString::number(WorkMode));
    for (const TBitText &row : WorkModeBits())
        r.AddBool(Indented(row), BitIsSet(static_cast<quint32>(WorkMode), row));
    for (size_t bit = 0; bit < WorkModeBoxes.size(); ++bit)
        WorkModeBoxes[bit]->setChecked((WorkMode >> bit) & 1);
}

void TfmFNFiscalization::AddWorkModeExBlock(TReportLines &r, int WorkModeEx)
{
    r.AddLine(GetRes("Расширенные признаки работы ККТ"), QString::number(WorkModeEx));
    for (const TBitText &row : WorkModeExBits())
        r.AddBool(Indented(row), BitIsSet(static_cast<quint32>(WorkModeEx), row));
    for (size_t bit = 0; bit < WorkModeExBoxes.size(); ++bit)
        WorkModeExBoxes[bit]->setChecked((WorkModeEx >> bit) & 1);
}

void TfmFNFiscalization::ShowFiscalizationResult(TReportLines &r, TDriver &d, bool ByNumber)
{
    // What the call gave, before table reads change the driver's properties.
    const QString inn = d.INN(), rnm = d.KKTRegistrationNumber();
    const int taxType = d.TaxType(), workMode = d.WorkMode(), reason = d.RegistrationReasonCode();
    const int reasonEx = d.RegistrationReasonCodeEx(), number = d.DocumentNumber(), sign = d.FiscalSign();
    const double date = d.Date(), time = d.Time();
    QString innOfd = d.INNOFD();
    int workModeEx = d.WorkModeEx();
    // For the plain query on a register that is not IsModelType2, an empty OFD INN and a zero
    // additional mode are read from the fiscal table instead.
    if (!ByNumber && !d.IsModelType2()) {
        const int table = d.CorrectTableNumber(kFiscalTable);
        if (innOfd.isEmpty())
            innOfd = d.ReadTableStr(table, 1, kInnOfdField);
        if (workModeEx == 0)
            workModeEx = d.ReadTableDef(table, 1, 0, kWorkModeExField);
    }
    r.AddMemoLine(ByNumber ? GetRes("Запрос итогов фискализации ФН по номеру") : GetRes("Запрос итогов фискализации ФН"));
    r.AddSeparator();
    r.AddLine(GetRes("ИНН"), inn);
    // Only the by-number result is trimmed for the field; the report shows the INN as received.
    edtINN->setText(ByNumber ? inn.trimmed() : inn);
    r.AddLine(GetRes("ИНН ОФД"), innOfd);
    r.AddLine(GetRes("Рег. номер ККТ"), rnm);
    edtKKTRegistrationNumber->setText(rnm.trimmed());
    AddTaxSystemBlock(r, taxType);
    AddWorkModeBlock(r, workMode);
    AddWorkModeExBlock(r, workModeEx);
    r.AddLine(GetRes("Дата"), DateToStr(date));
    r.AddLine(GetRes("Время"), TimeToStr(time));
    r.AddLine(GetRes("Код причины перерегистрации"), QStringLiteral("%1, %2").arg(reason).arg(ReasonCodeToStr(reason)));
    AddRegistrationReasonCodeEx(r, reasonEx);
    r.AddLine(GetRes("Номер ФД"), UInt32Text(number));
    r.AddLine(GetRes("Фискальный признак"), UInt32Text(sign));
}

void TfmFNFiscalization::GetFiscalizationResultClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        Check(d.FNGetFiscalizationResult());
        ShowFiscalizationResult(r, d, false);
    });
}

void TfmFNFiscalization::GetFiscalizationResultByNumberClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        // The field's value is cut to int for the driver.
        d.SetRegistrationNumber(int(FieldValue(edtRegistrationNumber).toLongLong()));
        Check(d.FNGetFiscalizationResultByNumber());
        ShowFiscalizationResult(r, d, true);
    });
}

// The two document queries replace the whole output, and only when the storage answered: after
// a failure the output stays as it was (the result panel shows the code).
void TfmFNFiscalization::ReadRegistrationDocClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The document is chosen by the registration number field and shown with its tag numbers.
        d.SetRequestDocumentType(1);
        d.SetShowTagNumber(true);
        d.SetRegistrationNumber(int(FieldValue(edtRegistrationNumber).toLongLong()));
        if (d.FNGetDocumentAsString() == 0)
            Memo->setPlainText(d.StringForPrinting());
    });
}

void TfmFNFiscalization::ReadRegistrationTagClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.SetTagNumber(int(FieldValue(edtTagNumber).toLongLong()));
        d.SetRegistrationNumber(int(FieldValue(edtRegistrationNumber).toLongLong()));
        // The tag's raw bytes are shown as hexadecimal text.
        if (d.FNRequestRegistrationTLV() == 0)
            Memo->setPlainText(StrToHex(d.TLVData()));
    });
}

void TfmFNFiscalization::ReasonCodesClick()
{
    RunGuarded([this] {
        TfmReasonCodes &dialog = ReasonCodesDialog(this);
        // The dialog starts from the field's mask, and the field changes only when the dialog is
        // accepted.
        dialog.SetCode(static_cast<quint32>(FieldValue(edtReasonCodeEx).toLongLong()));
        if (dialog.exec() == QDialog::Accepted)
            edtReasonCodeEx->setText(QString::number(dialog.GetCode()));
    });
}
