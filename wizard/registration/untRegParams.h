#pragma once
// The registration parameters one pass through the wizard gathers (TRegParams), the code sets
// they hold, and the records the X5 pages fill.
//
// "Not chosen" is 255 for the byte and integer code sets (ClearRegParams sets it); a code set
// at 255 is never sent to the register as it stands (see RegisterKKT).

#include <QString>
#include <QtGlobal>

namespace wizard {

// "Not chosen" for the byte and integer code sets.
constexpr int kRegParamNotChosen = 255;

// Re-registration reasons (ReasonCode).
enum TReasonCode : int {
    kReasonNewFN = 1,          // "Замена ФН"
    kReasonNewOFD = 2,         // "Замена ОФД"
    kReasonDetails = 3,        // "Изменение реквизитов"
    kReasonSettings = 4,       // "Изменение настроек ККТ"
};

// FFD codes (FFD).
enum TFFDCode : int {
    kFFD10Beta = 0,
    kFFD10New = 1,
    kFFD105 = 2,
    kFFD11 = 3,
    kFFD12 = 4,
};

// Bits of the code sets (bit n is the value 2^n).
namespace WorkModeBit {
constexpr int Encryption = 0;
constexpr int Autonomous = 1;
constexpr int Automatic = 2;
constexpr int Services = 3;
constexpr int StrictForms = 4;
constexpr int Internet = 5;
constexpr int Catering = 6;
constexpr int Wholesale = 7;
} // namespace WorkModeBit

namespace WorkModeExBit {
constexpr int Excise = 0;
constexpr int Gambling = 1;
constexpr int Lottery = 2;
constexpr int PrinterInAutomat = 3;
constexpr int Marking = 4;
constexpr int Pawnshop = 5;
constexpr int Insurance = 6;
constexpr int VendingMachine = 7;
} // namespace WorkModeExBit

// The tax service's web address: the default of the pages and the address they compare with.
inline QString TaxServiceURL()
{
    return QStringLiteral("www.nalog.gov.ru");
}

inline bool HasBit(qint64 Value, int Bit)
{
    return Bit >= 0 && Bit < 63 && ((Value >> Bit) & 1) != 0;
}

struct TRegParams {
    bool FirstTime = false;   // the pass registers a new register
    bool OFDEnabled = false;  // the register has an OFD table (model parameter 73 above 0)
    bool NewFN = false;       // the re-registration replaces the fiscal storage
    QString INN;              // taxpayer number of the user
    QString RNM;              // registration number of the register
    QString User;             // the user's name (organisation or entrepreneur)
    QString Cashier;          // the operator of the user page; in X5 mode position + " " + name
    QString Address;          // address of settlements
    quint8 TaxSystem = kRegParamNotChosen;
    quint8 Agent = kRegParamNotChosen;
    quint8 WorkMode = kRegParamNotChosen;
    quint8 WorkModeEx = kRegParamNotChosen;
    QString AutomatNumber;
    int ReasonCode = kRegParamNotChosen;
    int FFD = kRegParamNotChosen;
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;         // place of settlements
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int OFDPort = 0;
    QString CashierINN;       // may be empty
    QString X5FactoryCode;    // X5 mode: the customer's plant code
    int DocType = 0;          // 1 after a registration, 2 after a re-registration
    bool PrinterInAutomat = false;
    QString FNSerial;
    QString KKTSerial;
    double DateTime = 0;      // the registration document's date and time (TDateTime)
    int DocNumber = 0;
    QString FiscalSign;
    QString VersionKKT;       // for the X5 report; always "001"
    bool LotterySign = false;
    bool GameSign = false;
    bool ExciseSign = false;
    bool DeliveryTradeSign = false;
    bool PayTerminalSign = false;
    quint32 ReasonCodesEx = 0; // extended reasons for the change of register data, one bit each
    QString ServerKM;         // host of the marking-code server
    int PortKM = 0;
};

// What "Сохранить параметры ФР (X5)" writes, in the order of the file's lines.
struct TX5KKTParamsRec {
    QString FactoryCode;
    QString KKTSerial;
    QString KKTModel;
    QString FNSerial;
    QString FNModel;
    QString KKTModelNumber;
    QString AutomatNumber;
};

// What the X5 report on closing the fiscal storage archive holds.
struct TX5CloseFNRec {
    QString UserName;
    QString Address;
    QString PayPlace;
    QString INN;
    QString RNM;
    QString KKTSerial;
    int FFD = 0;
    int SessionNumber = 0;
    QString Cashier;
    QString CashierINN;       // always empty
    QString FNSerial;
    double DateTime = 0;
    int DocNumber = 0;
    QString FiscalSign;
};

} // namespace wizard
