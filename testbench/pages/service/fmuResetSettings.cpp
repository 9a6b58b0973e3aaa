/*
 * Lays out three buttons that each call one driver reset method. Each button sits on its own row,
 * so the third row can carry a note beside its button.
 */
#include "testbench/pages/service/fmuResetSettings.h"

#include "common/LangUtils.h"
#include "testbench/shell/untPageKit.h"

namespace {

using B = TButton<TfmResetSettings>;
using M = TMethod;

const B kButtons[] = {
    B("btnResetSummary", N_("Общее гашение")).Calls(M::ResetSummary),
    B("btnResetSettings", N_("Технологическое обнуление")).Calls(M::ResetSettings),
    B("btnInitEEPROM", N_("Инициализировать EEPROM")).Calls(M::InitEEPROM),
};

} // namespace

TfmResetSettings::TfmResetSettings(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Обнуление"));
    // The rows index this vector by position, so the order of kButtons decides which button sits
    // on which row and which one gets the note.
    const std::vector<QPushButton *> buttons = MakeButtons(this, kButtons);
    SetPageLayout(this, Column({Row({buttons[0], Stretch()}), Row({buttons[1], Stretch()}),
                                Row({buttons[2], Note(N_("(для Белорусского ФР)")), Stretch()}), Stretch()}));
}
