#pragma once
// Unit PrinterTypes: the document types and the error codes of the fiscal storage as texts.

#include <QString>

// The type of a document found in the fiscal storage's archive (FNFindDocument's DocumentType).
QString FNFindDocumentTypeToStr(qint64 Code);
// The type of the document open in the fiscal storage (FNGetStatus's FNCurrentDocument).
QString FNStatusDocumentTypeToStr(qint64 Code);
// The fiscal storage's error codes; the texts are fixed (not translated).
QString GetFNErrorDescription(qint64 Code);
