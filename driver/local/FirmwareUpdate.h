#pragma once
// The firmware transfer the driver runs in the background (UpdateFirmware): the image of a
// .bin file goes to the register block by block in frames (DFU, method 0), or by XMODEM with a
// 16-bit CRC on the serial line (method 1). UpdateFirmwareStatus and
// UpdateFirmwareStatusMessage tell how it goes; CancelFirmwareUpdate stops it after the block
// on the way. The register checks the image whole and keeps its firmware when it is unsound.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

class TZelmar;

namespace zelmar {

// UpdateFirmwareStatus.
constexpr int kFirmwareIdle = 0;
constexpr int kFirmwareRunning = 1;
constexpr int kFirmwareDone = 2;
constexpr int kFirmwareFailed = 3;
constexpr int kFirmwareCancelled = 4;

constexpr int kFirmwareMethodDfu = 0;
constexpr int kFirmwareMethodXmodem = 1;

class Transport;

class FirmwareUpdate {
public:
    explicit FirmwareUpdate(TZelmar &owner) : m_owner(owner) {}
    // Stops a transfer on the way and waits for it.
    ~FirmwareUpdate();
    FirmwareUpdate(const FirmwareUpdate &) = delete;
    FirmwareUpdate &operator=(const FirmwareUpdate &) = delete;

    // Starts a transfer of the file; 0, or the driver's code when none could start (a transfer
    // runs already, the file cannot be read, the method is unknown).
    int start(int method, const QString &fileName);
    // Asks a running transfer to stop; it ends after the block on the way.
    void cancel() { m_cancel = true; }
    bool running() const { return m_running; }

private:
    void run(int method, QByteArray image);
    int sendInFrames(const QByteArray &image);
    int sendByXmodem(const QByteArray &image);
    // One firmware sub-command in a raw frame: its result code (negative: the link's).
    int command(const QByteArray &bytes);
    void report(int status, const QString &message);

    TZelmar &m_owner;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
};

} // namespace zelmar
