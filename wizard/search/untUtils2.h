#pragma once

namespace wizard {
// The driver's baud-rate codes (BaudRate property).

// The rate of a code; a code not in the table gives 115200.
int CodeToBaudrate(int Code);
// The code of a rate; a rate not in the table gives 6 (115200).
int BaudrateToCode(int Baudrate);

} // namespace wizard
