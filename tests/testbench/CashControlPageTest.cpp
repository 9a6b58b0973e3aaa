// Page "CashControl" and its listener, fed over loopback: by hand-made peers (line counting,
// bounds, a flood), and by register-emulator --cashcontrol printing on the register the test drives.
#include "common/CodePage.h"
#include "testbench/pages/peripherals/fmuCashControl.h"
#include "testbench/pages/peripherals/untCashControlListener.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

// A port nobody listens on now, for TCP and UDP alike.
quint16 FreePort()
{
    // Asks the system for a free TCP port, then keeps it only if a UDP socket can bind the same
    // number. Both sockets close on return, so the port is free only as of the check, and the
    // result is zero after 20 failed attempts.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::Any, 0))
            continue;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::Any, tcp.serverPort()))
            return tcp.serverPort();
    }
    return 0;
}

// A listener with small bounds, and the lines it counted.
struct SmallListener {
    // Bounds of 3 peers, 10-byte lines and 7-byte reads let short inputs reach the splitting and
    // limit cases.
    SmallListener()
    {
        TCashControlListener::TLimits limits;
        limits.MaxPeers = 3;
        limits.MaxLine = 10;
        limits.ReadChunk = 7;
        listener = std::make_unique<TCashControlListener>(limits);
        // DataReceived carries the raw bytes and the number of lines they completed. The running
        // sums let a test compare what arrived with what was sent, whatever the chunking.
        QObject::connect(listener.get(), &TCashControlListener::DataReceived, [this](const QByteArray &bytes, qint64 n) {
            received += bytes;
            lines += n;
        });
    }
    std::unique_ptr<TCashControlListener> listener;
    QByteArray received;
    qint64 lines = 0;
};

// The connection is started but not awaited, so callers wait for it themselves or watch the
// listener's peer count.
std::unique_ptr<QTcpSocket> ConnectTo(quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    return s;
}

TEST(CashControlListener, LinesAreCountedOnceWhereverTheyAreSplit)
{
    struct Case {
        const char *name;
        std::vector<QByteArray> pieces; // sent one by one over one connection, then it closes
        qint64 lines;
    } const cases[] = {
        {"LF", {"one\ntwo\n"}, 2},
        {"CR LF split between reads", {"ab\r", "\ncd\r\n"}, 2},
        {"CR alone", {"a\rb\r"}, 2},
        {"empty lines count", {"\r\n\r\n\n"}, 3},
        {"an unfinished line counts when the connection closes", {"one\ntw", "o"}, 2},
        {"a line reaches its bound", {"0123456789012345678901234"}, 3},
        {"nothing", {}, 0},
    };
    // Each case gets a fresh listener on a port the system picks (0). Waiting for the received
    // size after each piece makes every piece a separate read, so a CR and its LF can fall in
    // different reads. With MaxLine 10, 25 bytes without a newline count as 10 + 10 + 5: two lines
    // at the bound and one when the connection closes, giving 3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmallListener l;
        QString error;
        ASSERT_TRUE(l.listener->Open(TCashControlListener::TProtocol::Tcp, 0, &error)) << error.toStdString();
        auto peer = ConnectTo(l.listener->Port());
        // A peer count of 1 shows the listener accepted the connection before anything is written.
        ASSERT_TRUE(WaitUntil([&] { return l.listener->PeerCount() == 1; }));
        QByteArray all;
        for (const QByteArray &piece : c.pieces) {
            peer->write(piece);
            all += piece;
            ASSERT_TRUE(WaitUntil([&] { return l.received.size() == all.size(); }));
        }
        peer->disconnectFromHost();
        // Waiting for zero peers ensures the close, which completes an unfinished line, has been
        // handled before the count is checked.
        ASSERT_TRUE(WaitUntil([&] { return l.listener->PeerCount() == 0; }));
        EXPECT_EQ(l.received, all);
        EXPECT_EQ(l.lines, c.lines);
    }
}

// UDP needs a known port, which is why FreePort checks that both protocols can bind it. Each
// datagram is counted alone: a trailing piece without a newline still counts, so "one\ntwo" gives
// 2 and "a\rb\nc" gives 3, and nothing carries into the next datagram.
TEST(CashControlListener, EachDatagramIsCountedByItself)
{
    SmallListener l;
    QString error;
    const quint16 port = FreePort();
    ASSERT_TRUE(l.listener->Open(TCashControlListener::TProtocol::Udp, port, &error)) << error.toStdString();
    QUdpSocket sender;
    const struct {
        QByteArray datagram;
        qint64 lines;
    } cases[] = {{"one\ntwo", 2}, {"one\r\ntwo\r\n", 2}, {"x", 1}, {"\n", 1}, {"a\rb\nc", 3}};
    for (const auto &c : cases) {
        const qint64 before = l.lines;
        const qsizetype had = l.received.size();
        sender.writeDatagram(c.datagram, QHostAddress::LocalHost, port);
        // A datagram arrives whole, so the received size growing by its length marks it as
        // handled.
        ASSERT_TRUE(WaitUntil([&] { return l.received.size() == had + c.datagram.size(); }));
        EXPECT_EQ(l.lines - before, c.lines) << c.datagram.toStdString();
    }
}

// Five peers meet MaxPeers 3, so the listener closes the two beyond the bound and keeps 3.
TEST(CashControlListener, PeersBeyondTheBoundAreClosedAndClosingEndsEveryConnection)
{
    SmallListener l;
    QString error;
    ASSERT_TRUE(l.listener->Open(TCashControlListener::TProtocol::Tcp, 0, &error));
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < 5; ++i) {
        peers.push_back(ConnectTo(l.listener->Port()));
        ASSERT_TRUE(peers.back()->waitForConnected(10000));
    }
    const auto closedPeers = [&] {
        int n = 0;
        for (const auto &p : peers)
            n += p->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return closedPeers() == 2; }));
    EXPECT_EQ(l.listener->PeerCount(), 3);

    // A line begun before the listener closes is received, and counts.
    for (const auto &p : peers)
        if (p->state() == QAbstractSocket::ConnectedState)
            p->write("partial");
    // Three connected peers send "partial", 7 bytes each, 21 in all. None has a newline, so each
    // line is completed only when Close ends its connection, giving 3 lines.
    ASSERT_TRUE(WaitUntil([&] { return l.received.size() == 3 * 7; }));
    l.listener->Close();
    ASSERT_TRUE(WaitUntil([&] { return closedPeers() == 5; }));
    EXPECT_EQ(l.lines, 3);
    EXPECT_FALSE(l.listener->IsOpen());
}

class CashControlPage : public PageOnRegister {
protected:
    // Click asserts that the button is enabled first, so a disabled button records a failure
    // instead of a click that does nothing.
    static void Click(TfmCashControl &, QPushButton *button)
    {
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
    static void ClickByName(TfmCashControl &page, const char *name)
    {
        auto *b = page.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // The tests below pair protocol index 0 with TCP peers and index 1 with UDP senders.
    static void OpenOn(TfmCashControl &page, int protocolIndex, quint16 port)
    {
        page.cbProtocol->setCurrentIndex(protocolIndex);
        page.edtPort->setText(QString::number(port));
        Click(page, page.btnOpen);
        ASSERT_TRUE(page.Listener().IsOpen());
    }
};

// Lines are counted cumulatively: 2 after the first datagram, 3 after " ёлка" and 5 after
// "hidden\nlines". The CP866 datagram is decoded while CP866 is ticked, and the CP1251 one after
// it is unticked. "Итог" had no newline, so " ёлка" continues that shown line.
TEST_F(CashControlPage, DatagramsAreShownInTheirCodePageAndCountedByLines)
{
    TfmCashControl page;
    EXPECT_EQ(page.lblPacketCount->text(), QStringLiteral("Количество пакетов: 0"));
    EXPECT_TRUE(page.btnOpen->isEnabled());
    EXPECT_FALSE(page.btnClose->isEnabled());
    const quint16 port = FreePort();
    OpenOn(page, 1, port);
    EXPECT_FALSE(page.btnOpen->isEnabled());
    EXPECT_TRUE(page.btnClose->isEnabled());

    QUdpSocket sender;
    const auto send = [&](const QByteArray &datagram, qint64 count) {
        sender.writeDatagram(datagram, QHostAddress::LocalHost, port);
        ASSERT_TRUE(WaitUntil([&] { return page.PacketCount() == count; }));
    };
    send(StringToCp866(QStringLiteral("Чек №1\nИтог")), 2);
    EXPECT_EQ(page.memData->toPlainText(), QStringLiteral("Чек №1\nИтог"));
    page.chkCP866->setChecked(false);
    send(StringToCp1251(QStringLiteral(" ёлка")), 3);
    EXPECT_EQ(page.memData->toPlainText(), QStringLiteral("Чек №1\nИтог ёлка"));
    page.chkShowData->setChecked(false);
    send("hidden\nlines", 5); // not shown, still counted
    EXPECT_EQ(page.lblPacketCount->text(), QStringLiteral("Количество пакетов: 5"));
    EXPECT_EQ(page.memData->toPlainText(), QStringLiteral("Чек №1\nИтог ёлка"));

    // Opening again starts the count afresh and keeps what was shown.
    Click(page, page.btnClose);
    EXPECT_FALSE(page.Listener().IsOpen());
    EXPECT_TRUE(page.btnOpen->isEnabled());
    EXPECT_FALSE(page.btnClose->isEnabled());
    OpenOn(page, 1, port);
    EXPECT_EQ(page.PacketCount(), 0);
    EXPECT_EQ(page.memData->toPlainText(), QStringLiteral("Чек №1\nИтог ёлка"));

    // The saved file must hold the shown text in CP1251 with CRLF after every line, the last
    // included.
    SaveFileName = m_dir.path() + QStringLiteral("/CashControl.txt");
    ClickByName(page, "btnSave");
    EXPECT_EQ(ProposedNames, QStringList{QStringLiteral("CashControl")});
    EXPECT_EQ(SaveFilters, QStringList{QStringLiteral("Текстовый файл (*.txt) | txt")});
    QFile saved(SaveFileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), StringToCp1251(QStringLiteral("Чек №1\r\nИтог ёлка\r\n")));
    ClickByName(page, "btnClear");
    EXPECT_TRUE(page.memData->toPlainText().isEmpty());
}

// The texts cover a value above 65535, zero, a negative, trailing letters and empty input. Each
// gives exactly one message box and leaves the listener closed with the buttons unchanged.
TEST_F(CashControlPage, APortOutsideItsRangeIsRefusedBeforeAnythingOpens)
{
    TfmCashControl page;
    for (const char *text : {"70000", "0", "-1", "4000x", ""}) {
        SCOPED_TRACE(text);
        boxes.Boxes.clear();
        page.edtPort->setText(QString::fromLatin1(text));
        Click(page, page.btnOpen);
        EXPECT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_FALSE(page.Listener().IsOpen());
        EXPECT_TRUE(page.btnOpen->isEnabled());
        EXPECT_FALSE(page.btnClose->isEnabled());
    }
}

// 12 MB of 100-byte lines are sent in blocks of a thousand. The count must still reach all 120000
// lines although the shown text is trimmed to kMaxShownChars. The +1 allows for the document's own
// closing paragraph character.
TEST_F(CashControlPage, AFloodKeepsTheShownTextBoundedAndLosesNoLine)
{
    TfmCashControl page;
    OpenOn(page, 0, FreePort());
    const QByteArray line = QByteArray(99, 'x') + '\n';
    constexpr int kLines = 120000; // 12 MB, three times what the page keeps
    auto peer = ConnectTo(page.Listener().Port());
    ASSERT_TRUE(peer->waitForConnected(10000));
    QByteArray block;
    for (int i = 0; i < 1000; ++i)
        block += line;
    for (int i = 0; i < kLines / 1000; ++i)
        peer->write(block);
    ASSERT_TRUE(WaitUntil([&] { return page.PacketCount() == kLines; }, 240000)) << page.PacketCount();
    EXPECT_LE(page.memData->document()->characterCount(), TfmCashControl::kMaxShownChars + 1);
    // What is kept is the newest part, whole lines from the end.
    EXPECT_TRUE(page.memData->toPlainText().endsWith(QString::fromLatin1(line.left(99)) + u'\n'));
}

// Destroying the page while a peer holds an unfinished line must close that peer's connection; the
// peer becoming unconnected shows the listener went with the page.
TEST_F(CashControlPage, ThePageGoesWhileAPeerIsConnectedMidLine)
{
    auto page = std::make_unique<TfmCashControl>();
    OpenOn(*page, 0, FreePort());
    auto peer = ConnectTo(page->Listener().Port());
    ASSERT_TRUE(peer->waitForConnected(10000));
    peer->write("half a li");
    ASSERT_TRUE(WaitUntil([&] { return page->memData->toPlainText() == QStringLiteral("half a li"); }));
    page.reset();
    ASSERT_TRUE(WaitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

// The emulator uses this test's state file, so it is the register the driver prints on, and it
// sends what it prints to the page's TCP port. Each printed string arrives as one line, so the
// count equals the number of strings and the text ends with a newline.
TEST_F(CashControlPage, WhatTheVirtualRegisterPrintsArrivesFromTheEmulator)
{
    TfmCashControl page;
    const quint16 port = FreePort();
    OpenOn(page, 0, port);
    EmulatorProcess::Options o;
    o.stateFile = stateFile;
    o.extraArguments = {QStringLiteral("--cashcontrol"), QStringLiteral("127.0.0.1:%1").arg(port)};
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return page.Listener().PeerCount() == 1; }));

    const QStringList printed = {QStringLiteral("КАССОВЫЙ ЧЕК"), QStringLiteral("Итог: 10.50"), QStringLiteral("Спасибо!")};
    for (const QString &text : printed) {
        driver->SetStringForPrinting(text);
        ASSERT_EQ(driver->PrintString(), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return page.PacketCount() == printed.size(); })) << page.PacketCount();
    EXPECT_EQ(page.memData->toPlainText(), printed.join(u'\n') + u'\n');
}

} // namespace
