#pragma once
// The operations that act on the register for a registration and for closing the fiscal
// storage, on the wizard's driver object. Every failed driver call raises the CheckResult error.

#include "wizard/registration/untRegParams.h"

class TZelmar;

namespace wizard {

// Registers (FirstTime), re-registers with a new fiscal storage (NewFN) or re-registers with
// the same one: writes the parameters to the register's tables, then builds the registration
// report in the fiscal storage. The table writes stay when a later step fails; a failure once
// the report was begun cancels the fiscal storage's open document before the error goes on.
void RegisterKKT(TZelmar &Driver, const TRegParams &Params);

// Writes what the "Настройки ОФД" page gathered into the register's tables: the OFD's name, web
// address and taxpayer number, the tax authority's address and the sender e-mail (logical
// table 18), the OFD server and port when the register has an OFD table, and the marking-code
// server and port for FFD 1.2 (logical table 19). The registration writes the same cells as part
// of its own sequence; this is for a pass that sets up the OFD link without registering.
void WriteOFDParams(TZelmar &Driver, const TRegParams &Params);

// Reads the result of the last registration back into Params: the fiscal storage's serial, the
// registration's data and document, and what the register keeps in its fiscal storage table.
void ReadRegistrationResult(TZelmar &Driver, TRegParams &Params);

// The characters per line of the register's first font; 40 when it reports no usable width.
int PrinterCharsPerLine(TZelmar &Driver);

// Prints the lines on the register's receipt, feeds the paper and cuts it when the register
// has a cutter. A line the register keeps answering busy for 5 tries is skipped.
void PrintSlipLines(TZelmar &Driver, const QStringList &Lines, int BusyPauseMs = 50);

} // namespace wizard
