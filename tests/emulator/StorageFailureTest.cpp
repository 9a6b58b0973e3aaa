// A command whose state cannot be written (or read) in full is undone as a whole and answered
// with the code of the register's memory failure, never with success: a statement refused by the
// database, a table that is gone, and a disk that fills up under a running register-emulator.
#include "ReceiptOnRegister.h"

#include "driver/core/ResultCodes.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/StatusState.h"
#include "tests/support/EmulatorProcess.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {

constexpr int kShiftSales = 245; // cash register: sales of the shift

// Another program's hand on the state file: a connection that changes its schema.
bool runOnFile(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 5000);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class StorageFailure : public ReceiptOnRegister {
protected:
    void SetOwnerCell(const QString &name)
    {
        driver->SetPassword(kSysAdminPassword);
        driver->SetTableNumber(18);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(7);
        driver->SetValueOfFieldString(name);
    }
    QString OwnerName()
    {
        SetOwnerCell(QString());
        EXPECT_EQ(driver->ReadTable(), 0);
        return driver->ValueOfFieldString();
    }
};

// What a register keeps of an open receipt and its counters, to see that nothing moved.
struct ReceiptState {
    int mode = 0;
    int document = 0;
    qint64 tapeEnd = 0;
    bool operator==(const ReceiptState &) const = default;
};

} // namespace

TEST_F(StorageFailure, AFailedStatementUndoesTheWholeCommandAndIsAnsweredAsAMemoryWriteError)
{
    const struct {
        const char *name;
        const char *fault; // SQL that makes one statement of the command fail
        const char *cure;  // SQL that takes the fault away again
    } cases[] = {
        {"a refused insert into the paper",
         "CREATE TRIGGER refuse BEFORE INSERT ON tape BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "DROP TRIGGER refuse"},
        {"a refused change of a counter",
         "CREATE TRIGGER refuse BEFORE UPDATE ON registers BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "DROP TRIGGER refuse"},
        {"the paper's table gone", "ALTER TABLE tape RENAME TO tape_elsewhere", "ALTER TABLE tape_elsewhere RENAME TO tape"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        driver->SetPassword(kCashier);
        ASSERT_EQ(Item(&TZelmar::Sale, 12.5, 2), 0);
        const auto state = [&] { return ReceiptState{EcrMode(), LastDocument(), TapeEnd()}; };
        const ReceiptState before = state();
        const qint64 salesBefore = CashReg(kShiftSales);
        ASSERT_EQ(before.mode, emu::kModeDocumentOpen);

        ASSERT_TRUE(runOnFile(stateFile, c.fault));
        Pay({25});
        EXPECT_EQ(driver->CloseCheck(), zelmar::kRegStateWriteError);
        EXPECT_EQ(driver->ResultCodeDescription(), zelmar::resultCodeText(zelmar::kRegStateWriteError));
        ASSERT_TRUE(runOnFile(stateFile, c.cure));

        EXPECT_EQ(state(), before) << "the receipt stays open, unnumbered and unprinted";
        EXPECT_EQ(CashReg(kShiftSales), salesBefore);
        driver->SetPassword(kCashier);
        ASSERT_EQ(driver->CheckSubTotal(), 0);
        EXPECT_EQ(driver->Summ1(), rub(25)) << "with its lines";
        Pay({25});
        ASSERT_EQ(driver->CloseCheck(), 0) << "the same receipt closes once the memory takes it";
        EXPECT_EQ(LastDocument(), before.document + 1);
    }
}

TEST_F(StorageFailure, ASettingThatCannotBeWrittenKeepsItsOldValue)
{
    SetOwnerCell(QStringLiteral("ООО \"Старое\""));
    ASSERT_EQ(driver->WriteTable(), 0);
    ASSERT_TRUE(runOnFile(stateFile, "CREATE TRIGGER refuse BEFORE UPDATE ON cells BEGIN SELECT RAISE(FAIL, 'refused'); END"));
    SetOwnerCell(QStringLiteral("ООО \"Новое\""));
    EXPECT_EQ(driver->WriteTable(), zelmar::kRegStateWriteError);
    EXPECT_EQ(OwnerName(), QStringLiteral("ООО \"Старое\""));
}

// The register as a program whose files may not grow past a limit, as on a full disk: the first
// command that does not fit is answered "no room", and every command answered success before it
// is in the file afterwards.
TEST(StorageFull, ACommandThatDoesNotFitIsAnsweredNoRoomAndEveryAcknowledgedOneIsKept)
{
    QTemporaryDir dir;
    const QString stateFile = dir.path() + QStringLiteral("/register.sqlite");
    qint64 fileSize = 0;
    {
        const auto engine = emu::Engine::shared(stateFile);
        ASSERT_TRUE(engine->isOpen()) << engine->error().toStdString();
    }
    fileSize = QFileInfo(stateFile).size();
    ASSERT_GT(fileSize, 0);

    EmulatorProcess::Options o;
    o.tcp = true;
    o.stateFile = stateFile;
    o.fileSizeLimit = fileSize + 96 * 1024;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    TZelmar d;
    d.SetConnectionType(zelmar::kConnectionTcp);
    d.SetIPAddress(QStringLiteral("127.0.0.1"));
    d.SetUseIPAddress(true);
    d.SetTCPPort(emulator.tcpPort());
    d.SetTimeout(5000);
    d.SetPassword(30);

    const QString line = QString(40, u'Ж');
    int printed = 0;
    int result = 0;
    while (printed < 5000) {
        d.SetStringForPrinting(line + QString::number(printed));
        result = d.PrintString();
        if (result != 0)
            break;
        ++printed;
    }
    const int status = d.GetShortECRStatus();
    d.Disconnect();
    emulator.stop();
    EXPECT_EQ(result, zelmar::kRegStateFull) << "after " << printed << " lines; " << emulator.errors().toStdString();
    EXPECT_GT(printed, 0);
    EXPECT_EQ(status, 0) << "reading still works on a full disk";

    const auto engine = emu::Engine::shared(stateFile);
    ASSERT_TRUE(engine->isOpen()) << engine->error().toStdString();
    QStringList tape;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { tape = emu::tapeText(s, 0).split(u'\n'); }));
    for (int i = 0; i < printed; ++i)
        ASSERT_TRUE(tape.contains(line + QString::number(i))) << "acknowledged line " << i << " is lost";
    EXPECT_FALSE(tape.contains(line + QString::number(printed))) << "the refused line was kept";
}
