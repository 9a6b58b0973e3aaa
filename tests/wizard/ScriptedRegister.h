#pragma once
// A register on loopback TCP whose answers a test can script: each request is decoded and
// offered to the script first; what the script leaves alone goes to a virtual register.
// It serves on a thread of its own, one connection at a time.

#include "driver/catalogue/Catalogue.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "emulator/engine/Engine.h"

#include <QByteArray>
#include <QVariant>
#include <arpa/inet.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TScriptedRegister {
public:
    // The script: the method and its inputs in; a result code out to answer with that code
    // (no outputs), or nothing to let the virtual register answer.
    using TScript = std::function<std::optional<int>(zelmar::MethodId Method, const std::vector<QVariant> &Inputs)>;

    TScriptedRegister(std::shared_ptr<emu::Engine> Engine, TScript Script)
        : FEngine(std::move(Engine)), FScript(std::move(Script))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(FListen, 4) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TScriptedRegister()
    {
        const quint64 one = 1;
        [[maybe_unused]] ssize_t n = ::write(FWake, &one, sizeof one);
        if (FThread.joinable())
            FThread.join();
        ::close(FListen);
        ::close(FWake);
    }
    quint16 Port() const { return FPort; }

private:
    bool WaitReadable(int Fd)
    {
        pollfd fds[2] = {{Fd, POLLIN, 0}, {FWake, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0) {
        }
        return !fds[1].revents && fds[0].revents;
    }

    void Serve()
    {
        while (WaitReadable(FListen)) {
            const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            QByteArray buffer;
            char chunk[4096];
            while (WaitReadable(client)) {
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                buffer.append(chunk, int(n));
                QByteArray body;
                qsizetype used = 0;
                while (zelmar::protocol::decodeFrame(buffer, &body, &used) == zelmar::protocol::FrameStatus::Complete) {
                    buffer.remove(0, used);
                    const QByteArray answer = zelmar::protocol::encodeFrame(Answer(body));
                    [[maybe_unused]] ssize_t w = ::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
                }
            }
            ::close(client);
        }
    }

    QByteArray Answer(const QByteArray &Body)
    {
        uint16_t code = 0;
        zelmar::MethodId id;
        std::vector<QVariant> inputs;
        if (zelmar::protocol::decodeRequest(Body, &code, &id, &inputs) == zelmar::protocol::RequestStatus::Ok && FScript)
            if (const std::optional<int> result = FScript(id, inputs))
                return zelmar::protocol::encodeAnswer(code, uint8_t(*result));
        return FEngine->handleBody(Body, emu::Port::TcpSocket);
    }

    std::shared_ptr<emu::Engine> FEngine;
    TScript FScript;
    int FListen = -1;
    int FWake = -1;
    quint16 FPort = 0;
    std::thread FThread;
};
