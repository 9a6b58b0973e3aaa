#pragma once
// The printer's own state beside the paper tape: how long it goes on printing what it was
// given, the test run, the print buffer (the text lines printed since it was last cleared) and
// the journal, and the byte escapes of printed text.
//
// The model profile's "printer" section gives the times: "lineTimeMs" per printed line and
// "testPassMs" for one pass of the test run. While a test run lasts the register reports the
// mode "Тестовый прогон" and answers print commands with 80 (printing); a run ends when its
// period is over or when it is interrupted, and prints its end.

#include <QString>
#include <optional>

namespace emu {
class Store;
struct Profile;

namespace printer {

constexpr int kResultPrinting = 0x50; // the previous command is still being printed
constexpr int kModeTestRun = 10;
constexpr int kAdvancedPrinting = 5;

// Ends a test run whose period is over. Then 80 while a test run lasts, else 0.
int busyAnswer(Store &store, const Profile &profile);
// The printer is given `lines` more lines to print.
void notePrinted(Store &store, const Profile &profile, int lines);
// The mode and sub-mode the register reports, given those of its state.
int reportedMode(Store &store, const Profile &profile, int stateMode);
int reportedAdvancedMode(Store &store, const Profile &profile, int stateAdvancedMode);

// The test run: `minutes` 0..99 (0: one pass). Refused (80) while one runs.
int startTestRun(Store &store, const Profile &profile, int minutes);
// Ends the running test run; nothing to do when none runs.
void interruptTestRun(Store &store, const Profile &profile);

// "&#N;" (N 0..255) becomes the character of code page byte N; any other text stays.
QString expandByteEscapes(const QString &text);

// Print buffer formats.
enum class BufferFormat { Unchanged = 0, TextOnly = 1, AllCharacters = 2 };
int bufferLineCount(Store &store);
// Line `index` (0-based) in the format, or nothing past the end.
std::optional<QString> bufferLine(Store &store, int index, BufferFormat format);
void clearBuffer(Store &store);

// The journal (control tape): the text lines printed since it was last cleared, printed again
// on the paper, or cleared.
int printJournal(Store &store, const Profile &profile);
void clearJournal(Store &store);

} // namespace printer
} // namespace emu
