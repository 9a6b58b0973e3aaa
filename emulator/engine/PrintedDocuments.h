#pragma once
// Documents on the register's paper: the frame of a non-fiscal document (the register's head,
// the title, the running document number, date and operator, the body, then feed and cut), and
// the memory of the last document printed, for a copy of it.

#include <QDateTime>
#include <QStringList>

namespace emu {
class Store;
struct Profile;

namespace printed {

// Lines fed before the paper is cut at the end of a document.
constexpr int kEndFeed = 3;

// Where a document starts on the tape: pass it to remember() when the document is complete.
qint64 startOf(Store &store);
// Keeps the text printed since `start` as the last document.
void remember(Store &store, qint64 start);
// Prints a copy of the last document; false when no document was printed yet.
bool printCopy(Store &store, const Profile &profile);

// Feeds and cuts the paper at the end of a document.
void finish(Store &store);

// Prints a whole non-fiscal document and remembers it; returns its running number.
qint64 printServiceDocument(Store &store, const Profile &profile, const QString &title, int operatorNumber,
                            const QStringList &body);

} // namespace printed
} // namespace emu
