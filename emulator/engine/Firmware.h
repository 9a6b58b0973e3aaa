#pragma once
// The register's firmware: the image it runs (its version, build and date, which the status
// reports, and its bytes, which the program memory dump gives back), and the reception of a new
// image, block by block over frames (DFU) or by XMODEM over the serial line.
//
// An image is a header of 64 bytes and a payload:
//   0  "TRVLFW01"                      8  payload length (u32 LE)   12  CRC-32 of the payload
//   16 version text, NUL-padded (16)   32 build (u32 LE)             36  date yyyymmdd (u32 LE)
//   40 zeros up to 64                  64 payload
// Bytes after the payload (the padding of the last XMODEM block) are not part of the image.
// A received image is checked whole: a short one or one whose checksum does not match is
// refused, and the register keeps the firmware it has.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace emu {
class Store;
struct Profile;

namespace firmware {

constexpr int kHeaderSize = 64;
constexpr int kResultImageCorrupt = 0xA6;
constexpr int kResultImageTruncated = 0xA7;
constexpr int kResultNoReception = 0xA8; // a block or an end without a reception begun

struct Identity {
    QString version;
    int build = 0;
    QDate date;
};

// An image of the payload with that identity.
QByteArray makeImage(const Identity &identity, const QByteArray &payload);
// The image's identity and its exact bytes (trailing padding cut), or the refusal's result code.
struct Checked {
    int result = 0;
    Identity identity;
    QByteArray image;
};
Checked check(const QByteArray &received);

// Bytes that stand for a memory the register does not model in detail: the same for the same
// seed every time.
QByteArray patternBytes(const QString &seed, int size);

// What the register runs: the last image accepted, else the model's factory firmware.
Identity running(Store &store, const Profile &profile);
QByteArray runningImage(Store &store, const Profile &profile);

// Reception. begin() forgets any earlier partial image; block() takes the next block (numbered
// from 0); finish() checks the image and, when it is sound, makes it the running firmware.
void begin(Store &store, int method);
int block(Store &store, int number, const QByteArray &data);
// The bytes an XMODEM reception collected (the serial link hands them over whole).
void received(Store &store, const QByteArray &bytes);
int finish(Store &store);
void abort(Store &store);
// The method of the reception begun (0 blocks in frames, 1 XMODEM), none when no reception runs.
std::optional<int> receptionMethod(Store &store);
// True once after an XMODEM reception was begun: the serial link switches to XMODEM.
bool takeXmodemStart(Store &store);

} // namespace firmware
} // namespace emu
