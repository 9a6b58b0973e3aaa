/*
 * Builds a page with one button that calls the driver's RebootKKT method; the stretch below keeps
 * the button at the top.
 */
#include "testbench/pages/service/fmuReboot.h"

#include "common/LangUtils.h"
#include "testbench/shell/untPageKit.h"

namespace {

using B = TButton<TfmReboot>;

const B kButtons[] = {
    B("btnReboot", N_("Перезагрузить ККТ")).Calls(TMethod::RebootKKT),
};

} // namespace

TfmReboot::TfmReboot(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Перезагрузка"));
    SetPageLayout(this, Column({ButtonRow(this, kButtons), Stretch()}));
}
