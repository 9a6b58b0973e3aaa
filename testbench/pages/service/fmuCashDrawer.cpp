/*
 * Lays out the cash-drawer page. An integer field feeds DrawerNumber, and the single button writes
 * that number to the driver before calling OpenDrawer.
 */
#include "testbench/pages/service/fmuCashDrawer.h"

#include "common/LangUtils.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>

namespace {

using F = TField<TfmCashDrawer>;
using B = TButton<TfmCashDrawer>;
using P = TProp;

const F kFields[] = {
    F::Int(&TfmCashDrawer::edtDrawerNumber, "edtDrawerNumber", N_("Номер денежного ящика:")).Feeds(P::DrawerNumber),
};

const B kButtons[] = {
    B("btnOpenDrawer", N_("Открыть денежный ящик")).Writes({P::DrawerNumber}).Calls(TMethod::OpenDrawer),
};

} // namespace

TfmCashDrawer::TfmCashDrawer(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Денежный ящик"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), Stretch()}));
}
