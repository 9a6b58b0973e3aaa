/*
 * Shows the register's name and serial number and lists the kinds of work. The OFD setting is
 * added only when the register reports an OFD table. Each show clears the gathered registration
 * parameters and fills the list from kWorkTypes, storing each item's TWorkType as UserRole data.
 * Next turns the chosen type into the controller's registration flags and passes its number to the
 * page graph.
 */
#include "wizard/frame/fmuSelectWorkType.h"

#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace wizard {

namespace {

// The list, in order; OFDOnly items are offered only for registers with an OFD table.
struct TWorkTypeItem {
    TWorkType Type;
    const char *Text;
    bool OFDOnly;
};
// Rows appear in this order, and row 0 is preselected on each show.
constexpr TWorkTypeItem kWorkTypes[] = {
    {TWorkType::Registration, N_("Регистрация новой ККТ"), false},
    {TWorkType::ReregistrationKeepFN, N_("Перерегистрация ККТ без замены ФН"), false},
    {TWorkType::ReregistrationNewFN, N_("Перерегистрация ККТ с заменой ФН"), false},
    {TWorkType::CalculationStateReport, N_("Отчет о текущем состоянии расчетов"), false},
    {TWorkType::CloseFN, N_("Закрытие архива ФН"), false},
    {TWorkType::OFDSetting, N_("Настройка связи с ОФД"), true},
};

constexpr int kModelParamOFDTable = 73;

} // namespace

bool RegisterHasOFDTable(TZelmar &Driver)
{
    Driver.SetModelParamNumber(kModelParamOFDTable);
    // A failed read counts as no table, so the option is hidden instead of raising an error.
    if (Driver.ReadModelParamValue() != 0)
        return false;
    // The parameter holds the register's own number for the OFD table; 0 or less means there is
    // none.
    return Driver.ModelParamValue().toInt() > 0;
}

TfmSelectWorkType::TfmSelectWorkType(QWidget *Parent) : TParamPage(Parent)
{
    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lbWorkType = new QListWidget(this);
    lbWorkType->setObjectName(QStringLiteral("lbWorkType"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDevice);
    layout->addWidget(lbWorkType, 1);
    connect(lbWorkType, &QListWidget::itemDoubleClicked, this, [this] { NextOnDoubleClick(); });
}

void TfmSelectWorkType::Shown()
{
    TController &c = Controller();
    // Prev from here leads to the first page, whatever page led here; with no owner PrevPage is
    // null, and btnPrevClick falls back to page 0 as well.
    PrevPage = Owner() ? Owner()->Items(0) : nullptr;
    // Each pass starts with no registration parameters, e.g. after Home from a half-finished
    // registration.
    c.ClearRegParams();
    lbWorkType->clear();
    lblDevice->setText(FormatWizardRes("%s, зав. номер %s", {c.KKTName, c.KKTSN}));
    TZelmar &d = c.Driver();
    c.RegParams.OFDEnabled = RegisterHasOFDTable(d);
    for (const TWorkTypeItem &item : kWorkTypes) {
        if (item.OFDOnly && !c.RegParams.OFDEnabled)
            continue;
        auto *row = new QListWidgetItem(GetWizardRes(item.Text), lbWorkType);
        row->setData(Qt::UserRole, int(item.Type));
    }
    lbWorkType->setCurrentRow(0);
    lbWorkType->setFocus();
    // Disconnects after the parameter read; the next routine's first driver call connects again.
    d.Disconnect();
}

void TfmSelectWorkType::Next()
{
    TController &c = Controller();
    // Reset on each Next so an earlier OFD pass does not leave the mode on.
    c.IsOFDSettingMode = false;
    const QListWidgetItem *item = lbWorkType->currentItem();
    // No selection gives -1, which matches no case and is passed to the graph as is.
    const int type = item ? item->data(Qt::UserRole).toInt() : -1;
    switch (static_cast<TWorkType>(type)) {
    case TWorkType::Registration:
        c.RegParams.FirstTime = true;
        break;
    case TWorkType::ReregistrationKeepFN:
        c.RegParams.FirstTime = false;
        c.RegParams.NewFN = false;
        break;
    case TWorkType::ReregistrationNewFN:
        c.RegParams.FirstTime = false;
        c.RegParams.NewFN = true;
        break;
    case TWorkType::OFDSetting:
        c.IsOFDSettingMode = true;
        break;
    // These set no flags; only the graph's choice of page differs.
    case TWorkType::CalculationStateReport:
    case TWorkType::CloseFN:
        break;
    }
    SetNextPageFromGraph(type);
}

} // namespace wizard
