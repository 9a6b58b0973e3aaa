#pragma once
// The register's interfaces, numbered as its status names the one a command came through.

namespace emu {

enum class Port {
    Rs232 = 0,     // a serial line
    UsbVcom = 1,   // the USB link with its virtual serial port
    TcpSocket = 2, // a TCP connection (RNDIS, Ethernet, WiFi, ppp)
};

} // namespace emu
