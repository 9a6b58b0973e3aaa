#pragma once
// The fiscal data tags the register and the driver know: number, value type, longest value
// and name, and their text form (as a register prints a document, or reports one as text).
//
// The names are the register's own texts (they travel in the driver's outputs and on the
// paper), not texts of the programs' message catalogues.

#include "common/FiscalTlv.h"

#include <QStringList>

struct FiscalTagInfo {
    int number;
    FiscalTagType type;
    int maxLength; // bytes of the value
    bool amount;   // a VLN holding kopecks
    const char *name;
};

// The entry of a tag; null for a tag the dictionary does not know.
const FiscalTagInfo *FindFiscalTag(int Tag);
// Every entry, by tag number.
const QList<FiscalTagInfo> &FiscalTags();

// The value of a node as text: numbers in decimal, amounts with two decimals, times as
// "dd.MM.yyyy HH:mm", strings as they are, bytes in hexadecimal; a composite shows the count
// of its children. Unknown tags show their bytes in hexadecimal.
QString FiscalValueText(const TlvNode &Node);

// Text lines of a sequence: one per tag, "name: value" (with ShowTagNumbers "name(tag): value";
// unknown tags are named by their number), the children of a composite indented by two spaces.
QStringList FiscalTlvLines(const QList<TlvNode> &Nodes, bool ShowTagNumbers);
