/*
 * Describes the operations page as three pairs of tables, one of fields and one of buttons, and
 * lays each pair out as a group: a field grid that takes the spare width, beside a column of
 * buttons. Field entries tie a page member to a label, a default and the property it feeds. Button
 * entries list the properties written before a driver method is called, and that method's result
 * is ignored.
 */
#include "testbench/pages/printing/fmuPrintOperations.h"

#include "testbench/pages/printing/untPrintPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

using T = TfmPrintOperations;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

const F kFeedFields[] = {
    F::Int(&T::edtStringQuantity, "edtStringQuantity", N_("Количество строк:"), "15").Feeds(P::StringQuantity),
    ReceiptRibbonBox<T>(),
    JournalRibbonBox<T>(),
    SlipDocumentBox<T>(N_("Подкладной документ"), false),
};
// Feeding writes the station flags together with the line count, so the station boxes above and
// the quantity all reach the driver before FeedDocument.
const B kFeedButtons[] = {
    B("btnFeedDocument", N_("Продвинуть документ")).Writes(StationFlags() + TFieldRefs{P::StringQuantity})
        .Calls(M::FeedDocument, TResultUse::Ignore),
};

// The period runs from 0 to 99 minutes and starts at 1.
const F kTestFields[] = {
    F::Spin(&T::seRunningPeriod, "seRunningPeriod", N_("Период прогона в минутах:"), 1).Range(0, 99).Feeds(P::RunningPeriod),
};
// Only starting writes the period; interrupting calls InterruptTest alone.
const B kTestButtons[] = {
    B("btnTest", N_("Начать")).Writes({P::RunningPeriod}).Calls(M::Test, TResultUse::Ignore),
    B("btnInterruptTest", N_("Прервать")).Calls(M::InterruptTest, TResultUse::Ignore),
};

const F kOperationFields[] = {
    F::List(&T::cbCutType, "cbCutType", N_("Тип отрезки:"), IndexItems({N_("полная"), N_("неполная")})).Feeds(P::CutType),
    F::List(&T::cbOperationType, "cbOperationType", N_("Тип операции:"), IndexItems({N_("Печать"), N_("Очистка")}))
        .Feeds(P::OperationType),
};
const B kOperationButtons[] = {
    B("btnCutCheck", N_("Отрезать чек")).Writes({P::CutType}).Calls(M::CutCheck, TResultUse::Ignore),
    B("btnContinuePrint", N_("Продолжить печать")).Calls(M::ContinuePrint, TResultUse::Ignore),
    B("btnJournalOperation", N_("Операция с контрольной лентой")).Writes({P::OperationType})
        .Calls(M::JournalOperation, TResultUse::Ignore),
};

} // namespace

TfmPrintOperations::TfmPrintOperations(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Операции"));
    // The trailing Stretch takes the leftover height, so the groups stay packed at the top.
    SetPageLayout(this, Column({Group(N_("Продвижение"), Row({{FieldGrid(this, kFeedFields), 1}, ButtonColumn(this, kFeedButtons)}), "gbFeed"),
                                Group(N_("Тестовый прогон"), Row({{FieldGrid(this, kTestFields), 1}, ButtonColumn(this, kTestButtons)}), "gbTest"),
                                Group(N_("Операции"), Row({{FieldGrid(this, kOperationFields), 1}, ButtonColumn(this, kOperationButtons)}),
                                      "gbOperations"),
                                Stretch()}));
}
