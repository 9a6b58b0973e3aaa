/*
 * Builds the page where tax systems, work modes, additional work modes and agent kinds are picked
 * as check boxes, each box standing for one bit of a code, along with the automat number,
 * re-registration reasons and time zone. Shown fills the boxes from the wizard's registration
 * parameters and, on re-registration, from values read from the device. It also enables parts of
 * the page by the chosen FFD and the first-time flag. Next validates the choices and asks about
 * OSU support when a mode that needs it is checked. It then writes the time zone to the device and
 * only after that commits the masks and texts to RegParams and moves on through the page graph.
 */
#include "wizard/registration/fmuWorkMode.h"

#include "common/StrictConvert.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/fmuReasonCodes.h"
#include "wizard/registration/untRegParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>

namespace wizard {

namespace {

// Pairs a bit position with the translatable caption of its check box. A bit missing from a table
// (bit 3 among the tax systems) gets no box, so BoxesValue never sets it.
struct TBoxText {
    int Bit;
    const char *Text;
};

constexpr TBoxText kTaxSystemBoxes[] = {
    {0, N_("ОСН")}, {1, N_("УСН доход")}, {2, N_("УСН доход минус расход")}, {4, N_("ЕСХН")}, {5, N_("ПСН")},
};

constexpr TBoxText kWorkModeBoxes[] = {
    {0, N_("Шифрование")},
    {1, N_("Автономный режим")},
    {2, N_("Автоматический режим")},
    {3, N_("Применение в сфере услуг")},
    {4, N_("Режим БСО")},
    {5, N_("Применение в Интернет")},
    {6, N_("ККТ в общественном питании (ФФД 1.2 + ОСУ)")},
    {7, N_("Опт. торговля с организациями и ИП (ФФД 1.2 + ОСУ)")},
};

constexpr TBoxText kWorkModeExBoxes[] = {
    {0, N_("Продажа подакцизных товаров")},
    {1, N_("Проведение азартных игр")},
    {2, N_("Проведение лотереи")},
    {3, N_("Установка принтера в автомате")},
    {4, N_("Торговля маркиров. товарами (ФФД 1.2)")},
    {5, N_("Ломбардная деятельность (ФФД 1.2)")},
    {6, N_("Страховая деятельность (ФФД 1.2)")},
    {7, N_("ККТ с торговым автоматом (ФФД 1.2 + ОСУ)")},
};

constexpr TBoxText kAgentBoxes[] = {
    {0, N_("Банк. плат. агент")}, {1, N_("Банк. плат. субагент")}, {2, N_("Плат. агент")}, {3, N_("Плат. субагент")},
    {4, N_("Поверенный")},        {5, N_("Комиссионер")},          {6, N_("Агент")},
};

// The items begin at code 2, so Next turns a combo index into the reason code by adding 2: index 0
// gives 2, index 2 gives 4.
constexpr const char *kReasonItems[] = {
    N_("2. Замена ОФД"),
    N_("3. Изменение реквизитов"),
    N_("4. Изменение настроек ККТ"),
};

struct TTimeZone {
    const char *Item;
    const char *Hint;
};

// Position k here (from 0) is time zone k + 1: the combo's index plus one is both the value Next
// writes to the device and the argument of TimeZoneHint.
constexpr TTimeZone kTimeZones[] = {
    {N_("1-я часовая зона (МСК-1, UTC+2)"),
     N_("1-я часовая зона (МСК-1, московское время минус 1 час, UTC+2): Калининградская область")},
    {N_("2-я часовая зона (МСК, UTC+3)"),
     N_("2-я часовая зона (МСК, московское время, UTC+3): Республика Адыгея (Адыгея), Республика Дагестан, "
        "Республика Ингушетия, Кабардино-Балкарская Республика, Республика Калмыкия, Карачаево-Черкесская "
        "Республика, Республика Карелия, Республика Коми, Республика Крым, Республика Марий Эл, Республика "
        "Мордовия, Республика Северная Осетия - Алания, Республика Татарстан (Татарстан), Чеченская Республика, "
        "Чувашская Республика - Чувашия, Краснодарский край, Ставропольский край, Архангельская область, "
        "Белгородская область, Брянская область, Владимирская область, Волгоградская область, Вологодская "
        "область, Воронежская область, Ивановская область, Калужская область, Кировская область, Костромская "
        "область, Курская область, Ленинградская область, Липецкая область, Московская область, Мурманская "
        "область, Нижегородская область, Новгородская область, Орловская область, Пензенская область, Псковская "
        "область, Ростовская область, Рязанская область, Смоленская область, Тамбовская область, Тверская "
        "область, Тульская область, Ярославская область, город федерального значения Москва, город федерального "
        "значения Санкт-Петербург, город федерального значения Севастополь, Ненецкий автономный округ")},
    {N_("3-я часовая зона (МСК+1, UTC+4)"),
     N_("3-я часовая зона (МСК+1, московское время плюс 1 час, UTC+4): Удмуртская Республика, Астраханская "
        "область, Самарская область, Саратовская область, Ульяновская область")},
    {N_("4-я часовая зона (МСК+2, UTC+5)"),
     N_("4-я часовая зона (МСК+2, московское время плюс 2 часа, UTC+5): Республика Башкортостан, Пермский "
        "край, Курганская область, Оренбургская область, Свердловская область, Тюменская область, Челябинская "
        "область, Ханты-Мансийский автономный округ - Югра, Ямало-Ненецкий автономный округ")},
    {N_("5-я часовая зона (МСК+3, UTC+6)"),
     N_("5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область")},
    {N_("6-я часовая зона (МСК+4, UTC+7)"),
     N_("6-я часовая зона (МСК+4, московское время плюс 4 часа, UTC+7): Республика Алтай, Республика Тыва, "
        "Республика Хакасия, Алтайский край, Красноярский край, Кемеровская область - Кузбасс, Новосибирская "
        "область, Томская область")},
    {N_("7-я часовая зона (МСК+5, UTC+8)"),
     N_("7-я часовая зона (МСК+5, московское время плюс 5 часов, UTC+8): Республика Бурятия, Иркутская область")},
    {N_("8-я часовая зона (МСК+6, UTC+9)"),
     N_("8-я часовая зона (МСК+6, московское время плюс 6 часов, UTC+9): Республика Саха (Якутия) (часть), "
        "Забайкальский край, Амурская область")},
    {N_("9-я часовая зона (МСК+7, UTC+10)"),
     N_("9-я часовая зона (МСК+7, московское время плюс 7 часов, UTC+10): Республика Саха (Якутия) (часть), "
        "Приморский край, Хабаровский край, Еврейская автономная область")},
    {N_("10-я часовая зона (МСК+8, UTC+11)"),
     N_("10-я часовая зона (МСК+8, московское время плюс 8 часов, UTC+11): Республика Саха (Якутия) (часть), "
        "Магаданская область, Сахалинская область")},
    {N_("11-я часовая зона (МСК+9, UTC+12)"),
     N_("11-я часовая зона (МСК+9, московское время плюс 9 часов, UTC+12): Камчатский край, Чукотский "
        "автономный округ")},
};

// The device field that receives the chosen zone in Next.
constexpr int kFieldTimeZone = 66;
// A result of FNGetOSUSupportStatus that Next treats like an unsupported command.
constexpr int kOSUNotSupportedByFirmware = 51;

// Creates one check box per table entry, owned by Parent, in table order, named by the prefix and
// the bit: prefix chkWorkMode and bit 5 give chkWorkMode5.
std::vector<TfmWorkMode::TBitBox> MakeBoxes(QWidget *Parent, std::span<const TBoxText> Texts, const char *Prefix)
{
    std::vector<TfmWorkMode::TBitBox> boxes;
    for (const TBoxText &t : Texts) {
        auto *box = new QCheckBox(RegRes(t.Text), Parent);
        box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(Prefix)).arg(t.Bit));
        boxes.push_back({t.Bit, box});
    }
    return boxes;
}

// Stacks the boxes in a titled group; adding them to the group's layout moves them into the group,
// and the stretch keeps them at the top when groups in a row differ in height.
QGroupBox *GroupOf(QWidget *Parent, const QString &Title, const std::vector<TfmWorkMode::TBitBox> &Boxes)
{
    auto *group = new QGroupBox(Title, Parent);
    auto *layout = new QVBoxLayout(group);
    for (const auto &b : Boxes)
        layout->addWidget(b.Box);
    layout->addStretch(1);
    return group;
}

// Checks each box whose bit is set in Value and unchecks the rest, so bits without a box are
// ignored; boxes whose state changes emit toggled.
void SetBoxes(const std::vector<TfmWorkMode::TBitBox> &Boxes, int Value)
{
    for (const auto &b : Boxes)
        b.Box->setChecked(HasBit(Value, b.Bit));
}

// ORs together the bits of the checked boxes: tax boxes 0 and 4 checked give 1 | 16 = 17. Every
// bit in the tables is at most 7, so the cast to quint8 drops nothing.
quint8 BoxesValue(const std::vector<TfmWorkMode::TBitBox> &Boxes)
{
    unsigned value = 0;
    for (const auto &b : Boxes)
        if (b.Box->isChecked())
            value |= 1u << b.Bit;
    return quint8(value);
}

// Linear search; returns nullptr when the table has no such bit, so callers pass only bits listed
// in the tables above.
QCheckBox *BoxOf(const std::vector<TfmWorkMode::TBitBox> &Boxes, int Bit)
{
    for (const auto &b : Boxes)
        if (b.Bit == Bit)
            return b.Box;
    return nullptr;
}

} // namespace

// Zone is 1-based: 3 gives the hint of kTimeZones[2]. Zero, negatives and anything past the last
// zone give the request to choose one, which is what an empty combo (index -1 plus one) shows.
QString TimeZoneHint(int Zone)
{
    if (Zone < 1 || Zone > int(std::size(kTimeZones)))
        return RegRes(N_("Выберите часовой пояс, если необходимо"));
    return RegRes(kTimeZones[Zone - 1].Hint);
}

// Creates the widgets and puts the three code groups on the grid's first row, with the agents
// group and the field form below. It then wires the signals; the last two calls set the start
// state, because no signal fires for it.
TfmWorkMode::TfmWorkMode(QWidget *Parent) : TParamPage(Parent)
{
    TaxSystems = MakeBoxes(this, kTaxSystemBoxes, "chkTaxSystem");
    WorkModes = MakeBoxes(this, kWorkModeBoxes, "chkWorkMode");
    WorkModesEx = MakeBoxes(this, kWorkModeExBoxes, "chkWorkModeEx");
    Agents = MakeBoxes(this, kAgentBoxes, "chkAgent");
    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    edtAutomatNumber->setMaxLength(20);
    cbReasonCode = new QComboBox(this);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    for (const char *item : kReasonItems)
        cbReasonCode->addItem(RegRes(item));
    lblReasonCode = new QLabel(RegRes(N_("Код причины перерегистрации:")), this);
    // Starts at 0; Next parses this text and, for FFD 1.2 re-registration, rejects 0.
    edtReasonCodesEx = new QLineEdit(QStringLiteral("0"), this);
    edtReasonCodesEx->setObjectName(QStringLiteral("edtReasonCodesEx"));
    edtReasonCodesEx->setMaximumWidth(140);
    lblReasonCodesEx = new QLabel(RegRes(N_("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2):")), this);
    btnReasonCodes = new QPushButton(RegRes(N_("Выбрать коды...")), this);
    btnReasonCodes->setObjectName(QStringLiteral("btnReasonCodes"));
    cbTimeZone = new QComboBox(this);
    cbTimeZone->setObjectName(QStringLiteral("cbTimeZone"));
    for (const TTimeZone &zone : kTimeZones)
        cbTimeZone->addItem(RegRes(zone.Item));
    // One dialog per page, reused by every btnReasonCodesClick.
    ReasonCodesDialog = new TfmReasonCodes(this);

    auto *groups = new QGridLayout;
    groups->addWidget(GroupOf(this, RegRes(N_("Система налогообложения")), TaxSystems), 0, 0);
    groups->addWidget(GroupOf(this, RegRes(N_("Режим работы")), WorkModes), 0, 1);
    groups->addWidget(GroupOf(this, RegRes(N_("Дополнительные режимы работы")), WorkModesEx), 0, 2);
    grpAgents = GroupOf(this, RegRes(N_("Признак агента (ФФД 1.05)")), Agents);
    grpAgents->setObjectName(QStringLiteral("grpAgents"));
    groups->addWidget(grpAgents, 1, 0);
    auto *reasons = new QHBoxLayout;
    reasons->addWidget(edtReasonCodesEx);
    reasons->addWidget(btnReasonCodes);
    reasons->addStretch(1);
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("Номер автомата:")), edtAutomatNumber);
    fields->addRow(lblReasonCode, cbReasonCode);
    fields->addRow(lblReasonCodesEx, reasons);
    fields->addRow(RegRes(N_("Часовая зона:")), cbTimeZone);
    auto *right = new QWidget(this);
    right->setLayout(fields);
    groups->addWidget(right, 1, 1, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addStretch(1);

    // toggled also fires when Shown sets the box from code, so the automat field follows every
    // change; clicked fires only on a click, so only a click on the automatic mode clears the
    // chosen zone.
    QCheckBox *automatic = BoxOf(WorkModes, WorkModeBit::Automatic);
    connect(automatic, &QCheckBox::toggled, this, [this] { UpdateAutomat(); });
    connect(automatic, &QCheckBox::clicked, this, [this] { ClearTimeZone(); });
    // The combo index is 0-based and the hint's zone 1-based; the index -1 left by ClearTimeZone
    // gives 0 and the request to choose.
    connect(cbTimeZone, &QComboBox::currentIndexChanged, this, [this](int Index) { cbTimeZone->setToolTip(TimeZoneHint(Index + 1)); });
    connect(btnReasonCodes, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnReasonCodesClick(); }); });
    ClearTimeZone();
    UpdateAutomat();
}

// The automat number is editable only while the automatic mode box is checked; text typed earlier
// stays while the field is disabled, and Next still stores it.
void TfmWorkMode::UpdateAutomat()
{
    edtAutomatNumber->setEnabled(BoxOf(WorkModes, WorkModeBit::Automatic)->isChecked());
}

// With index -1 no zone is selected, so Next writes no time zone unless the user picks one.
void TfmWorkMode::ClearTimeZone()
{
    cbTimeZone->setCurrentIndex(-1);
    cbTimeZone->setToolTip(TimeZoneHint(0));
}

void TfmWorkMode::Shown()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    // An FFD above kFFD11 that was actually chosen enables the FFD 1.2 boxes: bits 4 to 7 of the
    // additional modes and bits 6 and 7 of the work modes.
    const bool ffd12 = p.FFD > kFFD11 && p.FFD != kRegParamNotChosen;
    for (int bit : {4, 5, 6, 7})
        BoxOf(WorkModesEx, bit)->setEnabled(ffd12);
    for (int bit : {6, 7})
        BoxOf(WorkModes, bit)->setEnabled(ffd12);
    const bool agents = p.FFD == kFFD105;
    grpAgents->setEnabled(agents);
    // Every reason control is usable only on re-registration; the reason combo and its label are
    // also hidden unless the same FN is kept.
    const bool reregistration = !p.FirstTime;
    for (QWidget *w : std::initializer_list<QWidget *>{lblReasonCode, cbReasonCode, lblReasonCodesEx, edtReasonCodesEx, btnReasonCodes})
        w->setEnabled(reregistration);
    const bool sameFN = !p.FirstTime && !p.NewFN;
    lblReasonCode->setVisible(sameFN);
    cbReasonCode->setVisible(sameFN);
    // Clears a zone picked on an earlier visit, so it is not written again unless picked anew.
    ClearTimeZone();

    TZelmar &d = c.Driver();
    // The guard lives to the end of Shown and covers every driver call below; its destructor also
    // runs if a read throws.
    TDisconnectOnExit disconnect(d);
    // A parameter not chosen yet shows as no bits checked. Agents are the exception: they fall
    // back to an integer read from the device's table.
    SetBoxes(TaxSystems, p.TaxSystem != kRegParamNotChosen ? p.TaxSystem : 0);
    SetBoxes(WorkModes, p.WorkMode != kRegParamNotChosen ? p.WorkMode : 0);
    SetBoxes(WorkModesEx, p.WorkModeEx != kRegParamNotChosen ? p.WorkModeEx : 0);
    SetBoxes(Agents, p.Agent != kRegParamNotChosen ? p.Agent : ReadTableIntegerOpt(d, 18, 1, 16));
    // On re-registration the device's settings overlay the page. The automat number is read when
    // OFD is enabled and IsModel19 is false. The device's additional modes replace the parameters;
    // their bits 4 to 7 are taken only under FFD 1.2, so disabled boxes keep what SetBoxes gave
    // them.
    if (reregistration) {
        const bool model19 = IsModel19(d);
        if (p.OFDEnabled && !model19)
            edtAutomatNumber->setText(ReadTableString(d, 24, 1, 1).trimmed());
        if (!model19) {
            const int modes = ReadTableIntegerOpt(d, 18, 1, 21);
            for (const auto &b : WorkModesEx)
                if (b.Bit < 4 || ffd12)
                    b.Box->setChecked(HasBit(modes, b.Bit));
        }
        // When FNGetFiscalizationResult returns 0, the device's work mode and tax type fill in
        // only what the parameters leave unchosen; chosen parameters win.
        if (d.FNGetFiscalizationResult() == 0) {
            if (p.WorkMode == kRegParamNotChosen)
                SetBoxes(WorkModes, d.WorkMode());
            if (p.TaxSystem == kRegParamNotChosen)
                SetBoxes(TaxSystems, d.TaxType());
        }
    }
    // SetBoxes may leave the automatic box unchanged, in which case no toggled signal ran, so the
    // automat field is updated here.
    UpdateAutomat();
    TaxSystems.front().Box->setFocus();
}

// Passes the current extended codes to the dialog and writes back its code only on Accepted;
// cancelling keeps the old text.
void TfmWorkMode::btnReasonCodesClick()
{
    ReasonCodesDialog->SetCode(StrToUInt32Strict(edtReasonCodesEx->text()));
    if (ExecDialog(ReasonCodesDialog) == QDialog::Accepted)
        edtReasonCodesEx->setText(QString::number(ReasonCodesDialog->GetCode()));
}

// Checks come first and RegParams is written only at the end, so an error or a cancelled question
// leaves the parameters as they were; only the time zone reaches the device earlier.
void TfmWorkMode::Next()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    const quint8 taxSystem = BoxesValue(TaxSystems);
    // 0 means no tax box is checked; at least one is required.
    if (taxSystem == 0)
        throw EError(RegRes(N_("Внимание!\nВыберите систему налогообложения")));
    const quint32 reasonsEx = StrToUInt32Strict(edtReasonCodesEx->text());
    // FFD 1.2 re-registration requires an extended reason; the message points to code 32 when no
    // listed reason fits.
    if (p.FFD == kFFD12 && !p.FirstTime && reasonsEx == 0)
        throw EError(RegRes(N_("Внимание!\nНе выбрана ни один из расширенных кодов\nпричин изменения сведений о ККТ.\n"
                               "Если причины нет в списке, укажите \"32. Иные причины\"")));
    const quint8 workMode = BoxesValue(WorkModes);
    const quint8 workModeEx = BoxesValue(WorkModesEx);
    TZelmar &d = c.Driver();
    {
        TDisconnectOnExit disconnect(d);
        // The OSU question is asked only when the vending-machine, catering or wholesale mode is
        // checked. An unsupported-command status or kOSUNotSupportedByFirmware asks about the
        // firmware. Status 0 with FNOSUSupportStatus 255 asks about the FN. Any other status asks
        // nothing.
        if (HasBit(workModeEx, WorkModeExBit::VendingMachine) || HasBit(workMode, WorkModeBit::Catering)
            || HasBit(workMode, WorkModeBit::Wholesale)) {
            const int rc = d.FNGetOSUSupportStatus();
            QString question;
            if (rc == zelmar::kRegCommandNotSupported || rc == kOSUNotSupportedByFirmware)
                question = RegRes(N_("Текущая прошивка ККТ \nне поддерживает следующие параметры: \n ККТ в обществ. питании,\n"
                                     " Опт. торговля с организациями и ИП,\n ККТ с торговым автоматом.\n"
                                     "Продолжить в любом случае?"));
            else if (rc == 0 && d.FNOSUSupportStatus() == 255)
                question = RegRes(N_("ФН не поддерживает ОСУ.\nСледующие параметры не поддерживаются:\n ККТ в обществ. питании,\n"
                                     " Опт. торговля с организациями и ИП,\n ККТ с торговым автоматом.\nПродолжить в любом случае?"));
            // Cancel throws EAbort with empty text, ending Next with nothing stored; Ok goes on
            // with the modes as checked.
            if (!question.isEmpty() && !AskOkCancel(this, RegRes(N_("Внимание")), question))
                throw EAbort(QString());
        }
        // Written only when a zone is selected, as its 1-based number: index 4 writes 5.
        if (cbTimeZone->currentIndex() >= 0)
            WriteTableValue(d, 17, 1, kFieldTimeZone, cbTimeZone->currentIndex() + 1);
    }
    p.WorkMode = workMode;
    p.WorkModeEx = workModeEx;
    p.TaxSystem = taxSystem;
    p.AutomatNumber = edtAutomatNumber->text();
    // Index 0 gives reason code 2, matching the "2." of the first item.
    p.ReasonCode = cbReasonCode->currentIndex() + 2;
    p.Agent = BoxesValue(Agents);
    p.ReasonCodesEx = reasonsEx;
    SetNextPageFromGraph();
}

} // namespace wizard
