#pragma once
// The command line of register-emulator.

#include "emulator/server/Announcer.h"
#include "emulator/server/LinkSession.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace emu {

struct ServerOptions {
    int tcpPort = -1; // -1: no TCP; 0: any free port
    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    QString serialPath;
    int baud = 115200;
    bool announce = false;
    QHostAddress announceTo = QHostAddress(QHostAddress::LocalHost);
    quint16 announcePort = Announcer::kDefaultPort;
    QString stateFile;
    QString model;
    LinkFaults faults;
    // Receipt and report commands answer busy: the first busyReceipts of them, then one in
    // every busyEvery (0: none).
    int busyReceipts = 0;
    int busyEvery = 0;
    // The stand-in OFD.
    int ofdPort = -1;          // -1: none; 0: any free port
    int ofdRefuseCode = 0;     // 0: tickets; else every document is refused with this code
    bool ofdSilent = false;    // read documents, answer nothing
    bool ofdRemote = false;    // the register may send to an OFD on another computer
    bool replaceFn = false;    // install a new fiscal storage at start
    int paymentsPort = -1;     // the stand-in payment server: -1 none; 0 any free port
    QString cashControlHost;   // the CashControl receiver the printed lines go to (empty: none)
    quint16 cashControlPort = 0;
    QString paperFile;         // the paper tape drawn into this file (PNG, or PDF by suffix)
    // The stand-in marking server (kept in the state): its file of known codes, its fault.
    QString markingCodes;
    QString markingFault;      // empty: as the state has it
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// Reads the arguments (the program name first). Help and errors are printed here.
// Whether the arguments ask for the paper tape as a picture (which needs a graphical application,
// chosen before the arguments are read).
bool wantsPaperFile(int argc, char **argv);

ParseOutcome parseServerOptions(const QStringList &arguments, ServerOptions *options);

} // namespace emu
