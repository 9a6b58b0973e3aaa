#pragma once
// The registration report: what the preview shows before a registration, and what the result
// page shows, prints and saves after it. One builder fills a TSlip from the registration
// parameters; the two pages differ only in the slip's layout and the header.

#include "wizard/registration/slip.h"
#include "wizard/registration/untRegParams.h"

namespace wizard {

// Appends the report's lines to Slip: with Header the title, date and time, document number and
// fiscal sign first.
void BuildRegReport(TSlip &Slip, const TRegParams &Params, bool Header);

// The name of an FFD code ("ФФД 1.05") in the wizard's language; empty for an unknown code.
QString RegFFDName(int Code);

// The name of a re-registration reason (1 "Замена ФН" … 4 "Изменение настроек ККТ"); empty for
// any other code.
QString RegReasonToStr(int Code);

// The slip layouts of the two pages.
void SetPreviewLayout(TSlip &Slip);                 // width 80, name column 24, pairs left-aligned
void SetPrintLayout(TSlip &Slip, int CharsPerLine); // the printer's width (40 when unknown), pairs right-aligned

} // namespace wizard
