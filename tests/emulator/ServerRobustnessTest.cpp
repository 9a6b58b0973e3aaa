// register-emulator against peers that send anything: random bytes, broken and truncated
// frames, links cut in the middle of a frame. It must keep serving.
#include "driver/core/TZelmar.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/transports/Transport.h"
#include "tests/support/EmulatorProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <termios.h>
#include <unistd.h>

using namespace zelmar;

namespace {

// Bytes a confused or hostile peer might send, from a fixed seed.
QList<QByteArray> junkChunks(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> length(0, 300);
    const QByteArray valid = protocol::encodeFrame(
        protocol::encodeRequest(methodInfo(MethodId::GetShortECRStatus), {QVariant(30)}));
    QList<QByteArray> chunks;
    for (int i = 0; i < count; ++i) {
        QByteArray chunk;
        switch (kind(random)) {
        case 0: // noise
            for (int n = length(random); n > 0; --n)
                chunk.append(char(byte(random)));
            break;
        case 1: // a frame start announcing more than will ever come
            chunk = QByteArray("\x02\xFF\xFF", 3) + QByteArray(length(random), '\x02');
            break;
        case 2: // a truncated valid frame
            chunk = valid.left(1 + length(random) % (valid.size() - 1));
            break;
        case 3: { // a valid frame with a wrong checksum
            chunk = valid;
            chunk[chunk.size() - 1] = char(chunk.at(chunk.size() - 1) ^ 1);
            break;
        }
        case 4: // a well-framed body that is no request
            for (int n = length(random) % 40; n > 0; --n)
                chunk.append(char(byte(random)));
            chunk = protocol::encodeFrame(chunk);
            break;
        default: // a frame made of frame starts
            chunk = QByteArray(length(random), '\x02');
            break;
        }
        chunks.append(chunk);
    }
    return chunks;
}

std::unique_ptr<TZelmar> tcpDriver(quint16 port)
{
    auto d = std::make_unique<TZelmar>();
    d->SetConnectionType(kConnectionTcp);
    d->SetIPAddress(QStringLiteral("127.0.0.1"));
    d->SetUseIPAddress(true);
    d->SetTCPPort(port);
    d->SetTimeout(5000);
    d->SetPassword(30);
    return d;
}

} // namespace

TEST(EmulatorRobustness, TcpPeersSendingJunkDoNotStopTheServer)
{
    EmulatorProcess::Options o;
    o.tcp = true;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    for (unsigned seed = 1; seed <= 20; ++seed) {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, emulator.tcpPort());
        ASSERT_TRUE(peer.waitForConnected(10000));
        for (const QByteArray &chunk : junkChunks(seed, 30)) {
            peer.write(chunk);
            peer.waitForBytesWritten(10000);
        }
        if (seed % 2)
            peer.abort(); // cut in the middle of whatever was unfinished
        else
            peer.disconnectFromHost();
    }
    ASSERT_TRUE(emulator.running()) << emulator.errors().toStdString();
    auto d = tcpDriver(emulator.tcpPort());
    EXPECT_EQ(d->GetShortECRStatus(), 0) << d->ResultCodeDescription().toStdString();
}

TEST(EmulatorRobustness, ARequestAfterJunkOnTheSameConnectionIsAnswered)
{
    EmulatorProcess::Options o;
    o.tcp = true;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, emulator.tcpPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    // Noise without frame starts, then a body that is no request, then a real request.
    peer.write(QByteArray("\x00\x41\xFF\x10", 4));
    peer.write(protocol::encodeFrame(QByteArray("\x01", 1)));
    const MethodInfo &info = methodInfo(MethodId::GetShortECRStatus);
    peer.write(protocol::encodeFrame(protocol::encodeRequest(info, {QVariant(30)})));

    QByteArray received;
    QList<QByteArray> bodies;
    QElapsedTimer watchdog;
    watchdog.start();
    while (bodies.size() < 2 && watchdog.elapsed() < 20000) {
        peer.waitForReadyRead(100);
        received += peer.readAll();
        QByteArray body;
        qsizetype consumed = 0;
        while (protocol::decodeFrame(received, &body, &consumed) == protocol::FrameStatus::Complete) {
            bodies.append(body);
            received.remove(0, consumed);
        }
    }
    ASSERT_EQ(bodies.size(), 2);
    // The body that is no request gets the format error; the request its answer.
    uint8_t result = 0;
    std::vector<QVariant> outputs;
    EXPECT_TRUE(protocol::decodeAnswer(bodies[0], info, &result, &outputs));
    EXPECT_EQ(result, protocol::kResultFormatError);
    ASSERT_TRUE(protocol::decodeAnswer(bodies[1], info, &result, &outputs));
    EXPECT_EQ(result, 0);
}

TEST(EmulatorRobustness, TheSerialLineRecoversFromJunk)
{
    EmulatorProcess::Options o;
    o.serial = true;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    {
        const int fd = ::open(QFile::encodeName(emulator.serialPath()).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(fd, TCSANOW, &tio);
        for (const QByteArray &chunk : junkChunks(99, 200))
            ASSERT_EQ(::write(fd, chunk.constData(), size_t(chunk.size())), chunk.size());
        ::close(fd);
    }
    ASSERT_TRUE(emulator.running()) << emulator.errors().toStdString();

    // Whatever is left unfinished on the line is given up; a patient driver gets through. The
    // answers to the junk that still arrive are answers too (format errors), so it may take a
    // few calls until the line is quiet.
    TZelmar d;
    d.SetConnectionType(kConnectionSerial);
    d.SetComNumber(emulator.comNumber());
    d.SetBaudRate(6);
    d.SetTimeout(3000);
    d.SetMaxCommandSendCount(5);
    d.SetMaxAnswerReadCount(1);
    d.SetPassword(30);
    int rc = -1;
    for (int attempt = 0; attempt < 300 && rc != 0; ++attempt)
        rc = d.GetShortECRStatus();
    EXPECT_EQ(rc, 0) << d.ResultCodeDescription().toStdString();
    EXPECT_EQ(d.ECRMode(), 4);
    EXPECT_EQ(emulator.stop(), 0) << "a clean stop after all that";
}
