/*
 * Drives the register through the driver object, both for registration and for printing slips.
 * RegisterKKT writes the parameters into the register's tables and only then builds the report
 * through BuildReport, so a failed report leaves the tables written. ReadRegistrationResult reads
 * the fiscal storage's outcome back into TRegParams. WriteOFDParams repeats the OFD part of
 * RegisterKKT's writes on its own. Throughout, m (from HasModelParam28) picks between two table
 * layouts for the same values.
 */
#include "wizard/registration/untRegistration.h"

#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/untController.h"

#include <QStringList>
#include <QThread>

namespace wizard {

namespace {

constexpr int kRegistrationTimeoutMs = 10000;
constexpr int kTagCashierINN = 1203;
constexpr int kTagAgent = 1057;
constexpr int kModelParamCutter = 35;
// The number of PrintString calls per line, the first call included.
constexpr int kPrintTries = 5;

// Report types of FNBeginRegistrationReport.
constexpr int kReportRegistration = 0;
constexpr int kReportNewFN = 1;
constexpr int kReportChange = 2;

// These are the two answers PrintSlipLines retries on; any other result, a failure included, moves
// on to the next line.
bool IsBusy(int Code)
{
    return Code == zelmar::kRegPrinterBusy || Code == zelmar::kRegWaitingPrintContinue;
}

void BuildReport(TZelmar &d, const TRegParams &p, bool m)
{
    CallWhileBusy(d, [&d] { return d.FNBeginRegistrationReport(); });
    if (!p.CashierINN.isEmpty())
        SendTagString(d, kTagCashierINN, p.CashierINN);
    // The agent goes out as tag 1057 only with FFD 1.05 and m; without m, RegisterKKT has already
    // written it to table 18.
    if (p.FFD == kFFD105 && p.Agent != 0 && m)
        SendTagByte(d, kTagAgent, p.Agent);
    // Extended reasons are written only on re-registration at FFD 1.1 or later: into table 13
    // under m, and table 18 otherwise.
    if (!p.FirstTime && p.FFD >= kFFD11)
        WriteTableInteger(d, m ? 13 : 18, 22, static_cast<int>(p.ReasonCodesEx));
    d.SetINN(p.INN);
    d.SetKKTRegistrationNumber(p.RNM);
    d.SetTaxType(p.TaxSystem);
    d.SetWorkMode(p.WorkMode);
    // With a new fiscal storage the reason sent is always 1, whatever ReasonCode holds.
    d.SetRegistrationReasonCode(p.NewFN ? kReasonNewFN : p.ReasonCode);
    d.WaitForPrinting();
    // Cases: a first registration builds the registration report; re-registration with the same
    // storage builds the re-registration report; a new storage builds the re-registration report
    // only under m, and the registration report otherwise.
    const bool reregistrationReport = !p.FirstTime && (!p.NewFN || m);
    if (reregistrationReport)
        CallWhileBusy(d, [&d] { return d.FNBuildReregistrationReport(); });
    else
        CallWhileBusy(d, [&d] { return d.FNBuildRegistrationReport(); });
}

} // namespace

void RegisterKKT(TZelmar &d, const TRegParams &p)
{
    const bool m = HasModelParam28(d);
    // The timeout holds for every call that follows, the report included.
    d.SetTimeout(kRegistrationTimeoutMs);
    if (m)
        WriteTableValue(d, 10, 1, 32, 1);
    SetFFDVersion(d, p.FFD);
    // Fields 7 to 15 of table 18, one per text; each is written even when empty.
    const std::pair<int, const QString *> texts[] = {
        {7, &p.User},         {8, &p.Cashier},       {9, &p.Address},
        {10, &p.OFDName},     {11, &p.OFDUrl},       {12, &p.OFDINN},
        {13, &p.TaxOfficeURL}, {14, &p.PayPlace},    {15, &p.SenderEmail},
    };
    for (const auto &[field, text] : texts)
        WriteTableString(d, 18, 1, field, *text);
    const bool automatic = HasBit(p.WorkMode, WorkModeBit::Automatic);
    // Without m, the extended work mode, agent and automat number go to tables 18 and 24. With m
    // they go to tables 13 and 16, and the agent is left to BuildReport's tag.
    if (!m) {
        if (p.FFD == kFFD105)
            WriteTableValue(d, 18, 1, 16, p.Agent);
        WriteTableValue(d, 18, 1, 21, p.WorkModeEx);
        if (automatic)
            WriteTableString(d, 24, 1, 1, p.AutomatNumber);
    } else {
        WriteTableValue(d, 13, 1, 21, p.WorkModeEx);
        if (automatic)
            WriteTableString(d, 16, 1, 1, p.AutomatNumber);
    }
    if (p.OFDEnabled) {
        WriteTableString(d, 19, 1, 1, p.OFDServer);
        WriteTableValue(d, 19, 1, 2, p.OFDPort);
    }
    if (p.FFD == kFFD12) {
        WriteTableString(d, 19, 1, 5, p.ServerKM);
        WriteTableValue(d, 19, 1, 6, p.PortKM);
    }
    // FirstTime wins over NewFN: with both set, the report type is 0.
    d.SetReportTypeInt(p.FirstTime ? kReportRegistration : p.NewFN ? kReportNewFN : kReportChange);
    try {
        BuildReport(d, p, m);
    } catch (...) {
        d.FNCancelDocument();
        throw;
    }
}

void WriteOFDParams(TZelmar &d, const TRegParams &p)
{
    const std::pair<int, const QString *> texts[] = {
        {10, &p.OFDName}, {11, &p.OFDUrl}, {12, &p.OFDINN}, {13, &p.TaxOfficeURL}, {15, &p.SenderEmail},
    };
    for (const auto &[field, text] : texts)
        WriteTableString(d, 18, 1, field, *text);
    if (p.OFDEnabled) {
        WriteTableString(d, 19, 1, 1, p.OFDServer);
        WriteTableValue(d, 19, 1, 2, p.OFDPort);
    }
    if (p.FFD == kFFD12) {
        WriteTableString(d, 19, 1, 5, p.ServerKM);
        WriteTableValue(d, 19, 1, 6, p.PortKM);
    }
}

void ReadRegistrationResult(TZelmar &d, TRegParams &p)
{
    // Each step goes through CheckResult, so the first failure throws and leaves Params partly
    // filled.
    CheckResult(d, d.WaitForPrinting());
    CheckResult(d, d.FNGetSerial());
    p.FNSerial = d.SerialNumber();
    CheckResult(d, d.FNGetFiscalizationResult());
    // Date and time are added as TDateTime values, the date as whole days and the time as a
    // fraction of a day.
    p.DateTime = d.Date() + d.Time();
    p.INN = d.INN().trimmed();
    p.RNM = d.KKTRegistrationNumber().trimmed();
    p.TaxSystem = quint8(d.TaxType());
    p.WorkMode = quint8(d.WorkMode());
    p.ReasonCode = d.RegistrationReasonCode();
    p.DocNumber = d.DocumentNumber();
    p.FiscalSign = d.FiscalSignAsString();
    // Read after the outputs above: each table read overwrites the driver's value properties.
    p.KKTSerial = ReadTableString(d, 18, 1, 1).trimmed();
    p.Cashier = ReadTableString(d, 18, 1, 8).trimmed();
    p.User = ReadTableString(d, 18, 1, 7).trimmed();
    p.Address = ReadTableString(d, 18, 1, 9).trimmed();
    p.OFDName = ReadTableString(d, 18, 1, 10).trimmed();
    p.OFDUrl = ReadTableString(d, 18, 1, 11).trimmed();
    p.OFDINN = ReadTableString(d, 18, 1, 12).trimmed();
    p.VersionKKT = QStringLiteral("001");
    p.DocType = p.FirstTime ? 1 : 2;
}

int PrinterCharsPerLine(TZelmar &d)
{
    d.SetFontType(1);
    CheckResult(d, d.GetFontMetrics());
    const int charWidth = d.CharWidth();
    // For example, a width of 576 over a character width of 12 gives 48. A zero character width,
    // or a result of zero, falls back to 40.
    const int chars = charWidth > 0 ? d.PrintWidth() / charWidth : 0;
    return chars > 0 ? chars : 40;
}

void PrintSlipLines(TZelmar &d, const QStringList &Lines, int BusyPauseMs)
{
    for (const QString &line : Lines) {
        d.SetStringForPrinting(line);
        // With kPrintTries at 5, there are up to five PrintString calls, with a pause after each
        // of the first four busy answers; a fifth busy answer drops the line.
        for (int attempt = 1; IsBusy(d.PrintString()) && attempt < kPrintTries; ++attempt)
            QThread::msleep(static_cast<unsigned long>(qMax(0, BusyPauseMs)));
    }
    // The feed is for the receipt tape the lines were printed on; a register refuses a feed on
    // no station at all, and the driver's default chooses none.
    d.SetUseReceiptRibbon(true);
    d.SetUseJournalRibbon(false);
    d.SetUseSlipDocument(false);
    // Feeds eight lines after the text, then waits for printing to finish before the cut.
    d.SetStringQuantity(8);
    CheckResult(d, d.FeedDocument());
    CheckResult(d, d.WaitForPrinting());
    d.SetCutType(true);
    // Model parameter 35 tells whether there is a cutter; the cut happens only when it reads true.
    d.SetModelParamNumber(kModelParamCutter);
    CheckResult(d, d.ReadModelParamValue());
    if (d.ModelParamValue().toBool())
        CheckResult(d, d.CutCheck());
}

} // namespace wizard
