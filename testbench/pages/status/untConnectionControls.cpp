/*
 * Builds the widgets the connection pages share and adds labelled rows to a grid. Each creator
 * parents its widget to Parent and gives it the object name Name.
 */
#include "testbench/pages/status/untConnectionControls.h"

#include "common/ComPort.h"
#include "common/LangUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <climits>

namespace {
constexpr int kComPortCount = 256;
constexpr int kBaudRateCount = 10;
} // namespace

QComboBox *CreateComPortList(const char *Name, QWidget *Parent)
{
    auto *list = new QComboBox(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    return list;
}

void FillComPortList(QComboBox *List)
{
    List->clear();
    for (int n = 1; n <= kComPortCount; ++n)
        List->addItem(QStringLiteral("COM%1").arg(n));
}

QComboBox *CreateBaudRateList(const char *Name, QWidget *Parent)
{
    auto *list = new QComboBox(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    for (int i = 0; i < kBaudRateCount; ++i)
        list->addItem(QString::number(IntToBaudRate(i)));
    return list;
}

QSpinBox *CreateNumberEdit(const char *Name, QWidget *Parent, int Minimum)
{
    auto *edit = new QSpinBox(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    // The upper bound is INT_MAX, so any driver value from Minimum upward fits; only the lower
    // bound varies between callers.
    edit->setRange(Minimum, INT_MAX);
    return edit;
}

void SelectItem(QComboBox *List, int Index)
{
    // QComboBox treats -1 as no selection, so an index of 5 in a three-item list clears the choice
    // instead of keeping the old one.
    List->setCurrentIndex(Index >= 0 && Index < List->count() ? Index : -1);
}

QLabel *AddRow(QGridLayout *Grid, const char *Label, QWidget *Field)
{
    // The new pair goes on the row after those the grid already reports, so successive calls stack
    // downward in call order.
    const int row = Grid->rowCount();
    auto *label = new QLabel(GetRes(Label), Field->parentWidget());
    label->setBuddy(Field);
    Grid->addWidget(label, row, 0);
    Grid->addWidget(Field, row, 1);
    return label;
}
