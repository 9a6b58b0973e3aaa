#pragma once
// Texts and line blocks that both status pages write: the port and record texts, the key-update
// texts, the device flags, the fiscal-memory flags and the SKNO status.

#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPages.h"

#include <QString>

// A capability query inside a report: a failure ends the report silently; the result panel
// shows the code.
template <class T> T QueryCapability(TDriver &Driver, T (TDriver::*Query)())
{
    try {
        return (Driver.*Query)();
    } catch (const EDriverCheck &) {
        Abort();
    }
}

QString PortNumToStr(int PortNumber);
QString FMRecordTypeToStr(int RecordType);
QString UpdateKeysErrorCodeToStr(int Code, int Status);
QString UpdateKeysStatusToStr(int Status);

// The yes/no width of both pages.
constexpr int kStatusBoolWidth = 33;

// Layouts of the two pages.
constexpr TReportLayout kQueriesLayout{26, kStatusBoolWidth, 40};
constexpr TReportLayout kFullStatusLayout{24, kStatusBoolWidth, 52};

// The device flags block: a separator, the flag word under FlagsLabel, a separator, one yes/no
// line per flag (the electronic journal's two only when the register has no fiscal storage).
void AddDeviceFlags(TReportLines &Report, const TDriver &Driver, bool CapFN, const QString &FlagsLabel);
// The fiscal-memory flags block: one yes/no line per flag.
void AddFMFlags(TReportLines &Report, const TDriver &Driver);
// The SKNO status: "Статус СКНО: XXXXh" and one plain line per bit.
void AddSKNOStatus(TReportLines &Report, int Status);
