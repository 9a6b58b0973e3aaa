/*
 * Builds a page that listens on a TCP or UDP port through TCashControlListener and shows what
 * arrives. btnOpenClick reads the port and protocol, resets the packet count and opens the
 * listener, raising an EError with the listener's message on failure. SetOpen then keeps Open and
 * Close in opposite states. Each DataReceived signal reaches OnData, which adds the line count to
 * the packet counter. When display is on, OnData also appends the bytes to the read-only data
 * field and trims the oldest text beyond kMaxShownChars. btnSaveClick writes the field's text,
 * split into lines, to a chosen file.
 */
#include "testbench/pages/peripherals/fmuCashControl.h"

#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "common/ui/untUtilControls.h"
#include "testbench/pages/peripherals/untCashControlListener.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

namespace {

using T = TfmCashControl;
using F = TField<T>;
using B = TButton<T>;

// Item indices of the protocol list, in the order the items are given to FixedIndexItems.
enum TProtocolItem { kTcp, kUdp };

const F kFields[] = {
    F::List(&T::cbProtocol, "cbProtocol", N_("Протокол:"), FixedIndexItems({"TCP", "UDP"})),
    F::Int(&T::edtPort, "edtPort", N_("Порт:"), "4000").Range(1, 65535).MaxLength(100),
    F::Check(&T::chkShowData, "chkShowData", N_("Отображать данные"), true),
    F::Check(&T::chkCP866, "chkCP866", N_("Кодировка CP866"), true),
};

const B kButtons[] = {
    B("btnOpenPort", N_("Открыть порт")).Into(&T::btnOpen).Click(&T::btnOpenClick),
    B("btnClosePort", N_("Закрыть порт")).Into(&T::btnClose).Click(&T::btnCloseClick),
    B("btnClear", N_("Очистить")).Click(&T::btnClearClick),
    B("btnSave", N_("Сохранить")).Click(&T::btnSaveClick),
};

// The bytes as the data field shows them: code page 866 taken to 1251 first when asked.
QString DisplayText(const QByteArray &Bytes, bool Cp866)
{
    // Without CP866, the bytes are read as code page 1251 as they are.
    if (!Cp866)
        return Cp1251ToString(Bytes);
    // Each byte is mapped on its own, so the converted array has exactly as many bytes as the
    // input.
    QByteArray converted(Bytes.size(), '\0');
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        converted[i] = char(Cp866ByteTo1251(quint8(Bytes[i])));
    return Cp1251ToString(converted);
}

} // namespace

TfmCashControl::TfmCashControl(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(QStringLiteral("CashControl"));
    FListener = new TCashControlListener(this);
    connect(FListener, &TCashControlListener::DataReceived, this, &TfmCashControl::OnData);
    lblPacketCount = new QLabel(this);
    lblPacketCount->setObjectName(QStringLiteral("lblPacketCount"));
    memData = new QPlainTextEdit(this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setReadOnly(true);
    SetTag(memData, kTagNoSave); // what was received, not a setting
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), lblPacketCount, {memData, 1}}), 1}, ButtonColumn(this, kButtons)}));
    // The count starts at 0, and Close starts disabled because nothing is open yet.
    ShowCount();
    SetOpen(false);
}

TfmCashControl::~TfmCashControl() = default;

void TfmCashControl::SetOpen(bool Open)
{
    HoldDisabled(btnOpen, Open);
    HoldDisabled(btnClose, !Open);
}

void TfmCashControl::ShowCount() { lblPacketCount->setText(GetRes("Количество пакетов: ") + QString::number(FPacketCount)); }

void TfmCashControl::btnOpenClick()
{
    RunOperation([this] {
        const quint16 port = quint16(FieldValue(edtPort).toLongLong());
        const auto protocol = FieldValue(cbProtocol).toInt() == kUdp ? TCashControlListener::TProtocol::Udp
                                                                      : TCashControlListener::TProtocol::Tcp;
        // The count is reset before the open attempt, so it reads zero even when opening fails.
        FPacketCount = 0;
        ShowCount();
        QString error;
        // On failure the listener fills error, and the message combines the port number with that
        // text.
        if (!FListener->Open(protocol, port, &error))
            throw EError(FormatArgs(GetRes("Не удалось открыть порт %d: %s"), {QString::number(port), error}));
        SetOpen(true);
    });
}

void TfmCashControl::btnCloseClick()
{
    FListener->Close();
    SetOpen(false);
}

void TfmCashControl::btnClearClick() { memData->clear(); }

void TfmCashControl::btnSaveClick()
{
    RunGuarded([this] {
        const QString name = AskSaveFileName(this, GetRes("Текстовый файл (*.txt)"), QStringLiteral("txt"), QStringLiteral("CashControl"));
        // An empty name saves nothing.
        if (!name.isEmpty())
            SaveReportLines(name, memData->toPlainText().split(u'\n'));
    });
}

void TfmCashControl::OnData(const QByteArray &Bytes, qint64 Lines)
{
    // Packets are counted even when display is off or the chunk is empty; only the showing is
    // skipped.
    if (chkShowData->isChecked() && !Bytes.isEmpty()) {
        // Line ends become the field's own, CR LF one of them even when split between two reads.
        QString text = DisplayText(Bytes, chkCP866->isChecked());
        // FShownCR records a CR at the end of the last shown chunk. If this chunk begins with LF,
        // the CR LF pair was split across reads and the CR already became a line end, so the LF is
        // dropped. "a\r" then "\nb" shows a, a line break, then b.
        if (FShownCR && text.startsWith(u'\n'))
            text.remove(0, 1);
        FShownCR = text.endsWith(u'\r');
        // CR LF is replaced before any lone CR, so "x\r\ny\rz" becomes three lines, not four.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        QTextCursor end(memData->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        // characterCount includes the document's final paragraph separator, hence the −1 below,
        // which keeps the cut position inside the document.
        const int excess = memData->document()->characterCount() - kMaxShownChars;
        if (excess > 0) {
            // A quarter more than needed goes at once, so that a flood does not trim on every read.
            QTextCursor oldest(memData->document());
            // The excess plus a quarter of kMaxShownChars is removed from the start, capped by the
            // document's length. With a limit of 1000 and an excess of 10, that removes 260
            // characters.
            oldest.setPosition(std::min(excess + kMaxShownChars / 4, memData->document()->characterCount() - 1), QTextCursor::KeepAnchor);
            oldest.removeSelectedText();
        }
    }
    // The listener supplies Lines, and that number is what the packet counter adds.
    FPacketCount += Lines;
    ShowCount();
}
