#pragma once
// The wizard's pages in registry order: slot index, class, caption and how to make the page.
// A slot whose page is not built into the program has no maker and stays empty.

#include <QString>
#include <QWidget>
#include <vector>

namespace wizard {

class TParamPage;

struct TPageSlot {
    const char *ClassName;
    const char *Caption;
    TParamPage *(*Make)(QWidget *Parent); // null: not built
};

const std::vector<TPageSlot> &WizardPageSlots();

} // namespace wizard
