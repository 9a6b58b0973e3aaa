// The register's exchange with its OFD, against the stand-in OFD of register-emulator on
// loopback: documents wait until the OFD can be reached, tickets confirm them one by one, a
// refusing or silent OFD leaves them waiting, and the OFD checks what it is sent.
#include "common/BinUtils.h"
#include "common/FiscalTlv.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalSign.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/OfdSender.h"
#include "emulator/engine/Tables.h"
#include "emulator/ofd/OfdProtocol.h"
#include "emulator/store/Store.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/VirtualRegister.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

namespace fn = emu::fn;

namespace {

// Set as the driver's password before any driver call in this fixture.
constexpr int kSysAdminPassword = 30;
// One limit shared by eventually, by connecting to the OFD and by waiting for its answer.
constexpr int kWatchdogMs = 30000;

// A loopback port nothing listens on (taken from the system, then let go).
quint16 freePort()
{
    // Since nothing listens on the returned port, a connection to it fails until an OFD is started
    // there.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Polls until the condition holds; false after the watchdog (a generous limit, not a timing
// condition of the test).
bool eventually(const std::function<bool()> &condition)
{
    // The condition is checked before the first sleep, so one that already holds returns at once.
    // After that it is polled every 20 ms, about 1500 times before 30000 ms pass.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kWatchdogMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A registered register with one shift opened and closed, which leaves three documents waiting for
// the OFD. The helpers read state through the driver or directly through the store.
class OfdExchange : public VirtualRegisterTest {
public:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(kSysAdminPassword);
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = fn::makeRegistered(s, engine->profile()); });
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(driver->OpenSession(), 0);
        ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    }

    void SetOfd(const QString &host, quint16 port, int answerSeconds)
    {
        // Host, port and answer time go into fields 1 to 3 of table 19 in one transaction.
        // retryNow then makes the sender use them without waiting for its next try. An empty host
        // with port 0 detaches the register from any OFD.
        engine->transact([&](emu::Store &s) {
            emu::writeCell(s, engine->profile(), 19, 1, 1, host);
            emu::writeCell(s, engine->profile(), 19, 1, 2, port);
            emu::writeCell(s, engine->profile(), 19, 1, 3, answerSeconds);
        });
        engine->ofdSender().retryNow();
    }

    int Waiting()
    {
        // EXPECT rather than ASSERT, because this runs inside eventually's condition. MessageCount
        // reads what the status call just fetched.
        EXPECT_EQ(driver->FNGetInfoExchangeStatus(), 0);
        return driver->MessageCount();
    }

    QString Log()
    {
        // Gathers fields 8 to 17 of table 20, ten cells with one line each, so a test can search
        // the exchange log for a phrase.
        QStringList lines;
        engine->transact([&](emu::Store &s) {
            for (int field = 8; field <= 17; ++field)
                lines << emu::readCell(s, engine->profile(), 20, 1, field).toString();
        });
        return lines.join(QLatin1Char('\n'));
    }

    qint64 LogCell(int field)
    {
        qint64 v = -1;
        engine->transact([&](emu::Store &s) { v = emu::readCell(s, engine->profile(), 20, 1, field).toLongLong(); });
        return v;
    }

    // A stand-in OFD as its own process; its port.
    quint16 StartOfd(EmulatorProcess &ofd)
    {
        QString error;
        EXPECT_TRUE(ofd.start(&error)) << error.toStdString();
        // The OFD process prints its bound address on a line "ofd <address>:<port>", and multiline
        // mode lets ^ and $ match that line among others. With no match the captured text is empty
        // and the returned port is 0.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^ofd [0-9.]+:(\\d+)$"), QRegularExpression::MultilineOption)
                                              .match(ofd.output());
        EXPECT_TRUE(m.hasMatch()) << ofd.output().toStdString();
        return quint16(m.captured(1).toUInt());
    }

    static EmulatorProcess::Options OfdOptions(const QStringList &arguments)
    {
        // Only the arguments are set; every other option keeps its default.
        EmulatorProcess::Options o;
        o.extraArguments = arguments;
        return o;
    }
};

TEST_F(OfdExchange, TheQueueDrainsOnlyWhenTheOfdIsReachable)
{
    ASSERT_EQ(Waiting(), 3) << "registration, shift opening and closing";
    EXPECT_EQ(driver->DocumentNumber(), 1);
    EXPECT_EQ(driver->InfoExchangeStatus() & 2, 2) << "a message waits for the OFD";

    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    // The port was free a moment ago, so the first tries find no OFD and log the failed connection
    // while all three documents stay.
    SetOfd(QStringLiteral("127.0.0.1"), port, 2);
    ASSERT_TRUE(eventually([&] { return Log().contains(QStringLiteral("нет связи с ОФД 127.0.0.1:%1").arg(port)); })) << Log().toStdString();
    EXPECT_EQ(Waiting(), 3) << "nothing reached an OFD";
    EXPECT_EQ(engine->ofdSender().ticketsAccepted(), 0u);

    EmulatorProcess ofd(OfdOptions({QStringLiteral("--ofd"), QString::number(port)}));
    ASSERT_EQ(StartOfd(ofd), port);
    engine->ofdSender().retryNow();
    // seen keeps each new count, and the loop below requires each one to be lower than the one
    // before it, e.g. 3, 2, 1, 0.
    QList<int> seen;
    ASSERT_TRUE(eventually([&] {
        const int n = Waiting();
        if (seen.isEmpty() || seen.last() != n)
            seen << n;
        return n == 0;
    })) << Log().toStdString();
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i], seen[i - 1]) << "the count only falls";
    EXPECT_EQ(driver->InfoExchangeStatus() & 2, 0);
    EXPECT_EQ(engine->ofdSender().ticketsAccepted(), 3u);
    ASSERT_EQ(driver->FNGetUnconfirmedDocCount(), 0);
    EXPECT_EQ(driver->DocumentCount(), 0);

    // Each document has its ticket with the operator's sign.
    ASSERT_EQ(driver->FNGetSerial(), 0);
    const QString fnSerial = driver->SerialNumber();
    for (int number = 1; number <= 3; ++number) {
        // For each document, FNFindDocument yields its fiscal sign. The ticket must then carry the
        // operator's sign computed from the storage serial, the document number and that fiscal
        // sign.
        driver->SetDocumentNumber(number);
        ASSERT_EQ(driver->FNFindDocument(), 0);
        EXPECT_TRUE(driver->OFDTicketReceived()) << number;
        const quint32 sign = quint32(driver->FiscalSign());
        ASSERT_EQ(driver->FNGetOFDTicketByDocNumber(), 0) << number;
        EXPECT_EQ(driver->DocumentNumber(), number);
        EXPECT_EQ(StringToBytes(driver->FiscalSignOFD()), fn::operatorSign(fnSerial, quint32(number), sign)) << number;
        EXPECT_GT(driver->Date(), 0.0);
    }
    // No document 4 exists yet, so the ticket request returns 8.
    driver->SetDocumentNumber(4);
    EXPECT_EQ(driver->FNGetOFDTicketByDocNumber(), 8);
    EXPECT_TRUE(Log().contains(QStringLiteral("ФД 3: квитанция получена"))) << Log().toStdString();
    EXPECT_EQ(LogCell(6), 0);

    // A new document goes out by itself.
    ASSERT_EQ(driver->OpenSession(), 0);
    // There is no retryNow here: the document made by OpenSession must go out through the sender
    // on its own.
    ASSERT_TRUE(eventually([&] { return Waiting() == 0; })) << Log().toStdString();
    EXPECT_EQ(engine->ofdSender().ticketsAccepted(), 4u);
    // The OFD is stopped before its output is read, so the ticket line for document 4 is present.
    ofd.stop();
    EXPECT_TRUE(ofd.output().contains(QStringLiteral("ofd: ticket FN %1 FD 4").arg(fnSerial))) << ofd.output().toStdString();
}

TEST_F(OfdExchange, ARefusingOrSilentOfdLeavesTheDocumentsWaiting)
{
    struct Case {
        const char *what;
        QStringList arguments;
        QString logged;
        qint64 errorFlag, errorCode;
    };
    const Case cases[] = {
        // Silence gives no operator's code; a refusal leaves its code in the exchange log.
        {"silence", {QStringLiteral("--ofd-silent")}, QStringLiteral("ФД 1: нет ответа ОФД"), 0, 0},
        {"refusal", {QStringLiteral("--ofd-refuse"), QStringLiteral("5")}, QStringLiteral("ФД 1: ОФД 5, Неверный CRC"), 1, 5},
    };
    // Each case starts its own OFD on a system-chosen port. Silence leaves log cells 6 and 7 at 0,
    // while --ofd-refuse 5 sets cell 6 to 1 and cell 7 to the refused code 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EmulatorProcess ofd(OfdOptions(QStringList{QStringLiteral("--ofd"), QStringLiteral("0")} + c.arguments));
        const quint16 port = StartOfd(ofd);
        ASSERT_NE(port, 0);
        SetOfd(QStringLiteral("127.0.0.1"), port, 2);
        ASSERT_TRUE(eventually([&] { return Log().contains(c.logged); })) << Log().toStdString();
        // None of the three documents is confirmed, and document 1 has no ticket.
        EXPECT_EQ(Waiting(), 3);
        EXPECT_EQ(LogCell(6), c.errorFlag);
        EXPECT_EQ(LogCell(7), c.errorCode);
        EXPECT_EQ(engine->ofdSender().ticketsAccepted(), 0u);
        driver->SetDocumentNumber(1);
        ASSERT_EQ(driver->FNFindDocument(), 0);
        EXPECT_FALSE(driver->OFDTicketReceived());
        SetOfd(QString(), 0, 2); // before the OFD goes, so that no retry reaches its port
    }
}

TEST_F(OfdExchange, TheStorageReportsTheExchangeWhileItWaitsForAnAnswer)
{
    EmulatorProcess ofd(OfdOptions({QStringLiteral("--ofd"), QStringLiteral("0"), QStringLiteral("--ofd-silent")}));
    const quint16 port = StartOfd(ofd);
    ASSERT_NE(port, 0);
    // An answer time of 30 seconds keeps the sender waiting on the silent OFD. The status must
    // then reach 1|2|4, which is 7, with message state 1.
    SetOfd(QStringLiteral("localhost"), port, 30);
    ASSERT_TRUE(eventually([&] {
        EXPECT_EQ(driver->FNGetInfoExchangeStatus(), 0);
        return driver->InfoExchangeStatus() == (1 | 2 | 4) && driver->MessageState() == 1;
    })) << "connected, a message waits, an answer is awaited";
    EXPECT_EQ(driver->MessageCount(), 3);
    EXPECT_EQ(driver->DocumentNumber(), 1);
    // Detaches the register before the OFD process ends at scope exit.
    SetOfd(QString(), 0, 30);
}

TEST_F(OfdExchange, AnOfdOnAnotherComputerIsNotReachedUnlessAllowed)
{
    // A documentation address: nothing is sent to it, the log says why.
    SetOfd(QStringLiteral("192.0.2.1"), 7777, 2);
    ASSERT_TRUE(eventually([&] { return Log().contains(QStringLiteral("ОФД вне компьютера: 192.0.2.1")); })) << Log().toStdString();
    // attempts stays 0, so no connection was tried.
    EXPECT_EQ(engine->ofdSender().attempts(), 0u);
    EXPECT_EQ(Waiting(), 3);
    SetOfd(QStringLiteral("ofd.example.ru"), 7777, 2);
    // The 200 ms give the sender time to act on the retry; attempts must still be 0 afterwards.
    QThread::msleep(200);
    EXPECT_EQ(engine->ofdSender().attempts(), 0u) << "no name is looked up";
}

TEST_F(OfdExchange, TheStandInOfdChecksWhatItIsSent)
{
    // The register is not pointed at this OFD, and the test talks to it directly over its own
    // sockets.
    EmulatorProcess ofd(OfdOptions({QStringLiteral("--ofd"), QStringLiteral("0")}));
    const quint16 port = StartOfd(ofd);
    ASSERT_NE(port, 0);
    std::optional<fn::Document> doc;
    QString fnSerial;
    engine->transact([&](emu::Store &s) {
        // Document 2 and the storage serial are read straight from the store, so messages can be
        // built by hand.
        doc = fn::document(s, 2);
        fnSerial = fn::serialNumber(s);
    });
    ASSERT_TRUE(doc);

    // One message in, one answer out.
    const auto ask = [&](const QByteArray &bytes) {
        // ask connects, sends the bytes, then appends received data until decode stops reporting
        // Incomplete or the watchdog passes. If nothing decodes, answer stays a
        // default-constructed Message.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(kWatchdogMs));
        socket.write(bytes);
        QByteArray received;
        emu::ofd::Message answer;
        qsizetype consumed = 0;
        QElapsedTimer timer;
        timer.start();
        while (emu::ofd::decode(received, &answer, &consumed) == emu::ofd::DecodeStatus::Incomplete && timer.elapsed() < kWatchdogMs)
            if (socket.waitForReadyRead(100))
                received += socket.readAll();
        return answer;
    };
    const auto refusalCode = [](const emu::ofd::Message &m) {
        // Returns -1 when the answer is not a refusal or its body does not parse, so a ticket
        // never matches an expected error code.
        const auto r = emu::ofd::parseRefusal(m.body);
        return m.kind == emu::ofd::MessageKind::Refusal && r ? r->code : -1;
    };
    // The unchanged document body. Each message below differs from the sound one in a single
    // respect.
    const QByteArray sound = fn::documentMessage(*doc);

    // The sound message goes first and must get a ticket for document 2, whose operator's sign
    // comes from the serial, 2 and the document's fiscal sign.
    const emu::ofd::Message ticket = ask(emu::ofd::encode({emu::ofd::MessageKind::Document, fnSerial, sound}));
    ASSERT_EQ(ticket.kind, emu::ofd::MessageKind::Ticket);
    const auto t = emu::ofd::parseTicket(ticket.body);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->documentNumber, 2u);
    EXPECT_EQ(t->operatorSign, fn::operatorSign(fnSerial, 2, doc->fiscalSign));

    QByteArray tampered = sound;
    // Flipping one bit of the byte after the found four-byte pattern makes the document's fiscal
    // sign no longer fit its body.
    tampered[tampered.indexOf(QByteArray("\x0E\x04\x04\x00", 4)) + 4] ^= 0x01; // the shift number, 1038
    EXPECT_EQ(refusalCode(ask(emu::ofd::encode({emu::ofd::MessageKind::Document, fnSerial, tampered}))), emu::ofd::kErrorFiscalSign);
    // A serial other than the storage's gives the storage number error, and a two-byte body gives
    // the format error.
    EXPECT_EQ(refusalCode(ask(emu::ofd::encode({emu::ofd::MessageKind::Document, QStringLiteral("9999078900099999"), sound}))),
              emu::ofd::kErrorStorageNumber);
    EXPECT_EQ(refusalCode(ask(emu::ofd::encode({emu::ofd::MessageKind::Document, fnSerial, QByteArray("\x01\x02", 2)}))),
              emu::ofd::kErrorFormat);
    QByteArray badCrc = emu::ofd::encode({emu::ofd::MessageKind::Document, fnSerial, sound});
    // Changing only the last byte of an otherwise sound frame gives a CRC refusal.
    badCrc[badCrc.size() - 1] ^= 0x55;
    EXPECT_EQ(refusalCode(ask(badCrc)), emu::ofd::kErrorCrc);
}

} // namespace
