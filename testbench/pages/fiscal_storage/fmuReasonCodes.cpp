/*
 * Turns a 32-bit reason mask into check boxes and back with SetCode and GetCode. The box states
 * are loaded when the dialog is made and saved when it is destroyed, under its object name. A
 * guarded pointer keeps one instance.
 */
#include "testbench/pages/fiscal_storage/fmuReasonCodes.h"

#include "common/CodeTable.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/RegistryStore.h"
#include "common/ui/untUtilControls.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QPointer>

namespace {

constexpr const char kDialogName[] = "fmReasonCodes";

// The one dialog; its parent owns it.
QPointer<TfmReasonCodes> g_dialog;

} // namespace

TfmReasonCodes::TfmReasonCodes(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QString::fromLatin1(kDialogName));
    SetTag(this, kTagNoSave); // keeps its values under its own name, not the main window's
    setWindowTitle(GetRes("Коды причин изменения сведений о ККТ"));
    auto *boxes = new QWidget;
    boxes->setObjectName(QStringLiteral("pnlReasons"));
    auto *column = new QVBoxLayout(boxes);
    for (const TBitText &row : RegistrationReasonCodeExBits()) {
        // The label counts from 1 while the name uses the bit, e.g. bit 0 reads "1. …" and is
        // named chbReason0.
        auto *box = new QCheckBox(QStringLiteral("%1. %2").arg(row.Bit + 1).arg(BitLabel(row)), boxes);
        box->setObjectName(QStringLiteral("chbReason%1").arg(row.Bit));
        column->addWidget(box);
        Boxes.emplace_back(box, row.Bit);
    }
    List = new QScrollArea(this);
    List->setObjectName(QStringLiteral("sbReasons"));
    List->setWidget(boxes);
    List->viewport()->installEventFilter(this);
    auto *ok = new QPushButton(GetRes("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    resize(720, 480);

    // Loading runs after every box exists; when the key cannot be opened, the boxes keep their
    // defaults.
    TRegistryStore store;
    if (store.OpenKey(QString::fromLatin1(kBenchParamsKey), false))
        LoadControlParams(QString::fromLatin1(kDialogName), this, store);
}

TfmReasonCodes::~TfmReasonCodes()
{
    TRegistryStore store;
    if (store.OpenKey(QString::fromLatin1(kBenchParamsKey), true))
        SaveControlParams(QString::fromLatin1(kDialogName), this, store);
}

void TfmReasonCodes::SetCode(quint32 Code)
{
    for (const auto &[box, bit] : Boxes)
        box->setChecked((Code >> bit) & 1u);
}

quint32 TfmReasonCodes::GetCode() const
{
    quint32 code = 0;
    for (const auto &[box, bit] : Boxes)
        if (box->isChecked())
            code |= 1u << bit;
    return code;
}

bool TfmReasonCodes::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == List->viewport() && Event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(Event);
        // A sideways-only wheel has no vertical delta, so its horizontal delta is used.
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        QScrollBar *bar = (wheel->modifiers() & Qt::ShiftModifier) ? List->horizontalScrollBar() : List->verticalScrollBar();
        // Returning true stops the scroll area from scrolling a second time.
        bar->setValue(bar->value() - delta);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void CreateReasonCodesDialog(QWidget *Parent)
{
    if (!g_dialog)
        g_dialog = new TfmReasonCodes(Parent);
}

TfmReasonCodes &ReasonCodesDialog(QWidget *Owner)
{
    if (!g_dialog)
        g_dialog = new TfmReasonCodes(Owner);
    return *g_dialog;
}
