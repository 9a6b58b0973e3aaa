#pragma once
// The listing of the register pages: a heading, then one line per register read, until the
// last register, a stop request or a failure, each of which ends the listing with its own line.

#include <QString>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class TDriver;
class TPage;

// What reading one register gave: a line to add, the normal end of the list, or a failure.
struct TRegisterLine {
    enum TKind { Line, End, Failed } Kind = Line;
    QString Text;
};

// The "<Прервано в результате ошибки: %d %s>" line of the driver's last result.
TRegisterLine FailedLine(TDriver &Driver);
// " %3d.%-*s : %s"
QString RegisterLineText(int Number, const QString &Name, int NameWidth, const QString &Value);

// Lists registers First..Last on Page: the stop button is the only live one while it runs, the
// memo takes the lines as they come, the caret goes back to the start at the end.
class TRegisterListing {
public:
    TRegisterListing(TPage *Page, QPlainTextEdit *Memo, QPushButton *StopButton);

    void Run(const char *Heading, int First, int Last, const std::function<TRegisterLine(TDriver &, int)> &ReadOne);
    void Stop() { FStopped = true; }

private:
    TPage *FPage;
    QPlainTextEdit *FMemo;
    QPushButton *FStopButton;
    bool FStopped = false;
};
