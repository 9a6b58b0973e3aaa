/*
 * Shows the register's boot loader version: the button calls ReadLoaderVersion and reads the
 * LoaderVersion property back into the output field.
 */
#include "testbench/pages/device_params/fmuLoader.h"

#include "common/LangUtils.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using T = TfmLoader;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

const F kFields[] = {
    F::Output(&T::edtLoaderVersion, "edtLoaderVersion", N_("Версия загрузчика:")).Feeds(P::LoaderVersion),
};

const B kButtons[] = {
    B("btnReadLoaderVersion", N_("Прочитать версию загрузчика")).Calls(TMethod::ReadLoaderVersion).Reads({P::LoaderVersion}),
};

} // namespace

TfmLoader::TfmLoader(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Загрузчик"));
    // The stretch under the row keeps the field and the button at the top of the page.
    SetPageLayout(this, Column({Row({{FieldGrid(this, kFields), 1}, ButtonColumn(this, kButtons)}), Stretch()}));
}
