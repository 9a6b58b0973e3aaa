#pragma once
// Names of the product-code types and of the kinds of a GS1 DataMatrix marking code, as the
// marking-code pages show them.

#include <QString>

// MarkingType (with MarkingTypeEx for a GS1 DataMatrix code).
QString MarkingTypeToStr(qint64 Type, qint64 Kind);
// MarkingTypeEx; the empty text for a kind it does not name.
QString MarkingTypeexToStr(qint64 Kind);
