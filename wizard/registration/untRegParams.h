#pragma once
// The registration parameters one pass through the wizard gathers (TRegParams).
//
// This holds the fields the frame and the first pages use: the pass kind, the texts and code
// sets that ClearRegParams resets, and the OFD port. The registration pages add the rest of the
// record (serials, document data, X5 inputs, marking server) when they are built.

#include <QString>
#include <QtGlobal>

namespace wizard {

// "Not chosen" for the byte and integer code sets.
constexpr int kRegParamNotChosen = 255;

struct TRegParams {
    bool FirstTime = false;   // the pass registers a new register
    bool OFDEnabled = false;  // the register has an OFD table (model parameter 73 above 0)
    bool NewFN = false;       // the re-registration replaces the fiscal storage
    QString INN;
    QString RNM;
    QString User;
    QString Cashier;
    QString Address;
    quint8 TaxSystem = kRegParamNotChosen;
    quint8 Agent = kRegParamNotChosen;
    quint8 WorkMode = kRegParamNotChosen;
    quint8 WorkModeEx = kRegParamNotChosen;
    QString AutomatNumber;
    int ReasonCode = kRegParamNotChosen;
    int FFD = kRegParamNotChosen;
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int OFDPort = 0;
    QString CashierINN;
};

} // namespace wizard
