#pragma once
// The X5 text files: the register parameters file and the registration and closing reports the
// wizard writes for the customer's systems, and the registration parameters file it reads from
// them. The formats are the customer's; their texts are fixed, never translated.

#include "wizard/registration/untRegParams.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace wizard {

// Document codes in the proposed file names.
constexpr int kX5DocRegistration = 1;
constexpr int kX5DocReregistration = 2;
constexpr int kX5DocCloseFN = 3;
constexpr int kX5DocKKTParams = 4;

// The customer's fixed addresses: the tax service's web site and the receipts' sender.
QString X5TaxOfficeURL();
QString X5SenderEmail();

// "yyyymmdd_NN_<factory>_<serial>.txt".
QString X5FileName(const QDate &Date, int DocCode, const QString &FactoryCode, const QString &KKTSerial);

// The fiscal storage model line's text for the models offered ("1.0", "1.05", "1.1"); empty for
// another item.
QString X5FNModelText(int Item);

QStringList X5KKTParamsLines(const TX5KKTParamsRec &Rec);
QStringList X5RegReportLines(const TRegParams &Params);
QStringList X5CloseFNLines(const TX5CloseFNRec &Rec);

// Reads a registration parameters file's lines into Params: the user, address, taxpayer and
// registration numbers, tax system, agent kinds, work modes, the X5 flags, place of settlements
// and the OFD's name, taxpayer number, server and port. Agent and WorkMode start at 0 and get
// the bits of their flags.
//
// The first failure raises EError and ends the reading (fields read before it keep their new
// values): a missing key, a number that does not convert (ports must be 1..65535), a tax system
// outside 0..5, a key given on two lines, or a value longer than the register keeps.
void ReadX5RegParams(const QStringList &Lines, TRegParams &Params);

// The WorkModeEx an X5 pass registers with: the X5 flags that stand for additional work modes
// (excise goods, gambling, lottery, a printer in an automat); the other bits are 0.
quint8 X5WorkModeEx(const TRegParams &Params);

} // namespace wizard
