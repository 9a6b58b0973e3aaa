/*
 * Lays out the authorisation page: a hex key field and three buttons. Writing and rewriting first
 * pass the field to the driver's AuthKey property, then call the method, then empty the field
 * through ClearKey. Resetting sends no key.
 */
#include "testbench/pages/service/fmuAuthKey.h"

#include "common/LangUtils.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>

namespace {

using F = TField<TfmAuthKey>;
using B = TButton<TfmAuthKey>;
using P = TProp;
using M = TMethod;

const F kFields[] = {
    F::Text(&TfmAuthKey::edtAuthKey, "edtAuthKey", N_("Ключ авторизации (HEX, 16 байт):")).Feeds(P::AuthKey).NotSaved(),
};

// Writes lists the properties filled from the fields before the method named in Calls runs.
const B kButtons[] = {
    B("btnWriteAuthKey", N_("Записать ключ авторизации")).Writes({P::AuthKey}).Calls(M::WriteAuthKey).Shows(&TfmAuthKey::ClearKey),
    B("btnRewriteAuthKey", N_("Перезаписать ключ авторизации")).Writes({P::AuthKey}).Calls(M::RewriteAuthKey).Shows(&TfmAuthKey::ClearKey),
    B("btnResetAuthKey", N_("Сбросить ключ авторизации")).Calls(M::ResetAuthKey),
};

} // namespace

TfmAuthKey::TfmAuthKey(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Авторизация"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonColumn(this, kButtons), Stretch()}));
}

void TfmAuthKey::ClearKey(TDriver &) { edtAuthKey->clear(); }
