/*
 * Asks for a document range with two spin boxes bounded by 1 and the storage's last number. Each
 * box's change moves the other's limit, so the first number cannot pass the last. First and Last
 * read the boxes whether the dialog was accepted or not.
 */
#include "testbench/pages/fiscal_storage/fmuSelectFNDocumentRange.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmSelectFNDocumentRange::TfmSelectFNDocumentRange(int LastNumber, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmSelectFNDocumentRange"));
    setWindowTitle(GetRes("Выберите диапазон документов"));
    // A storage that reports 0 documents still gets the valid range 1 to 1, while the note shows
    // the reported 0.
    const int last = std::max(1, LastNumber);
    auto *note = new QLabel(FormatArgs(GetRes("В ФН доступно %d документов"), {QString::number(LastNumber)}), this);
    seFirst = new QSpinBox(this);
    seFirst->setObjectName(QStringLiteral("seFirst"));
    seLast = new QSpinBox(this);
    seLast->setObjectName(QStringLiteral("seLast"));
    for (QSpinBox *box : {seFirst, seLast})
        box->setRange(1, last);
    seFirst->setValue(1);
    seLast->setValue(last);
    // The arrows keep the first number at or below the last.
    connect(seFirst, &QSpinBox::valueChanged, this, [this](int v) { seLast->setMinimum(v); });
    connect(seLast, &QSpinBox::valueChanged, this, [this](int v) { seFirst->setMaximum(v); });
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(GetRes("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(GetRes("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout;
    form->addRow(GetRes("Первый документ:"), seFirst);
    form->addRow(GetRes("Последний документ:"), seLast);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int TfmSelectFNDocumentRange::First() const { return seFirst->value(); }
int TfmSelectFNDocumentRange::Last() const { return seLast->value(); }
