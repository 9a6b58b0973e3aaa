#pragma once
// Line blocks of the fiscal storage pages: the life state, the fields of a found document and
// the registration data (tax systems, work modes, reasons for a change).

#include <QString>

class TReportLines;
class TZelmar;

// A date-time value the driver reports as a date and a time property.
QString DateAndTimeToStr(double Date, double Time);
// Currency as "%.2f".
QString SummToStr(qint64 Summ);

void AddFNLifeState(TReportLines &Report, int LifeState);
// The fields of a document found by FNFindDocument, by its DocumentType (none for other types).
void AddDocumentData(TReportLines &Report, const TZelmar &Driver);
void AddTaxSystem(TReportLines &Report, int TaxType);
void AddWorkMode(TReportLines &Report, int WorkMode);
void AddWorkModeEx(TReportLines &Report, int WorkModeEx);
void AddRegistrationReasonCodeEx(TReportLines &Report, int ReasonCodeEx);
