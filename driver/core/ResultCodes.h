#pragma once
#include <QString>

namespace zelmar {

// Result codes the driver gives by itself (negative: the register was not reached or the
// answer could not be used). Positive codes come from the register.
enum DriverResult : int {
    kOk = 0,
    kNoLink = -1,              // no answer from the register
    kPortUnavailable = -2,     // the port or host could not be opened
    kPortBusy = -3,            // the port is in use by another program or locked
    kConnectionRefused = -4,
    kTimeout = -5,
    kProtocolError = -6,       // the answer does not decode
    kNotSupportedByDriver = -7,
    kBadParameter = -8,        // a property value the driver cannot send
    kLinkClosed = -9,          // the register closed the link
    kConnectionTypeUnsupported = -10,
    kStateStoreError = -11,    // the built-in register's state could not be opened
    kHostNotFound = -12,       // the register's host name does not resolve
    kLDNotFound = -13,         // no logical device with that number or index
    kDeviceNotFound = -14,     // the search found no register
    kNoUserInterface = -15,    // a dialog was asked for where none can be shown
    kRemoteSerialUnsupported = -16, // serial ports of another computer (connection types 1, 2)
    kConnectTimeout = -17,     // the link could not be set up in time
    kFileError = -18,          // a file the driver writes could not be written
    kImageFileError = -19,     // a picture file that cannot be read
    kTablesFileError = -30,    // a tables file that cannot be imported (the line is named)
    kFontFileError = -31,      // a font file that is not one
    kFileReadError = -32,      // a file the driver reads could not be read
    kNoMoreDocuments = -41,    // the walk through the receipt database has reached its end
    kDocumentNotInDatabase = -50, // the receipt database has no document of that number
    kReceiptDatabaseError = -51,  // the receipt database cannot be opened or written
};

// Register result codes the driver names.
enum RegisterResult : int {
    kRegFormatError = 1,         // unknown command or bad frame
    kRegCommandNotSupported = 55,
    kRegWaitingPrintContinue = 75,
    kRegPrinterBusy = 80,
    kRegWaitingPrintContinueAfterPaper = 88,
    kRegNoReceiptPaper = 107,
    kRegNoSuchTableOrField = 93,
    kRegStateBusy = 0xA2,        // the register's memory is held by another process
    kRegStateFull = 0xA3,        // no room left to write the register's memory
    kRegStateWriteError = 0xA4,  // the register's memory could not be written
};

// The driver's own text for a result code in the current language (shown in the result panel
// and in messages).
QString resultCodeText(int code);

} // namespace zelmar
