// Marking codes in the virtual register: the storage's own check of a code, the online check by
// the stand-in server (with its faults), accepting and declining, the sale of a checked code on
// a receipt position and the notification it leaves, read block by block and confirmed.
#include "common/BinUtils.h"
#include "common/FiscalTlv.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/Marking.h"
#include "emulator/engine/MarkingServer.h"
#include "tests/emulator/ReceiptOnRegister.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

namespace marking = emu::marking;

// The group separator joins the parts of each code. After it come a key following "91" and a
// signature following "92", and the constants below differ only in these parts and the leading
// digits.
const QString GS(QChar(0x1D));
// Codes the built-in server file knows (keys EE10 and EE11).
const QString kCode44 = "0104600000000001215abcde" + GS + "91EE10" + GS + "92" + QString(44, 'S');
// The same code as kCode44, but with an 88-character signature. The storage classifies it
// differently, as the table in TheStorageChecksEachKindOfCodeByItself shows.
const QString kCode88 = "0104600000000001215abcde" + GS + "91EE10" + GS + "92" + QString(88, 'S');
const QString kPickyCode = "0104600000000002215fghij" + GS + "91EE10" + GS + "92" + QString(44, 'S'); // statuses 1, 3, 5
const QString kBadSignature = "0104600000000003215klmno" + GS + "91EE10" + GS + "92" + QString(44, 'S');
const QString kUnknownCode = "0104600000000009215zzzzz" + GS + "91EE10" + GS + "92" + QString(44, 'S');

// One bit per finding in the order listed, 1 + 2 + 4 + 8. So 0x07 lacks "status correct", 0x0D
// lacks "signature good", and 0x03 is what the storage's check alone can set.
constexpr int kAllGood = 0x0F; // checked, signature good, status checked, status correct

} // namespace

class Marking : public ReceiptOnRegister {
public:
    // With MCOSUSign false, only the storage's own check runs. KMServerErrorCode then stays -1,
    // since no server was asked.
    int Send(const QString &code)
    {
        driver->SetMCOSUSign(false);
        driver->SetBarCode(code);
        return driver->FNSendItemBarcode();
    }
    // Runs the online check. The result stays pending until FNAcceptMakringCode or
    // FNDeclineMarkingCode, and meanwhile another check or Send is refused. quantityTlv is hex
    // text, and is left empty when no quantity is sent.
    int CheckCode(const QString &code, int itemStatus, const QString &quantityTlv = QString())
    {
        driver->SetBarCode(code);
        driver->SetItemStatus(itemStatus);
        driver->SetTLVDataHex(quantityTlv);
        driver->SetMCCheckWithOSU(false);
        return driver->FNCheckItemBarcode();
    }
    void SetFault(const QString &fault)
    {
        // The fault is stored in the state and takes effect at the next check, overriding any
        // fault in the server's file.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(marking::kServerFault, fault); }));
    }
    // Besides returning MCCheckStatus, this query refreshes properties read afterward, such as
    // MCNotificationStatus, MessageCount and MCCheckResultSavedCount.
    int WorkState()
    {
        EXPECT_EQ(driver->FNGetMarkingCodeWorkStatus(), 0);
        return driver->MCCheckStatus();
    }
    // A sale position of marked goods (subject 33) with the code in BarCode.
    int SellPosition(const QString &code, int assignedStatus = 0)
    {
        driver->SetBarCode(code);
        driver->SetCheckType(1);
        driver->SetPrice(rub(100));
        driver->SetQuantity(1);
        driver->SetTax1(1);
        driver->SetDepartment(1);
        driver->SetPaymentTypeSign(4);
        driver->SetPaymentItemSign(33);
        driver->SetProductAssignedStatus(assignedStatus);
        driver->SetSumm1Enabled(false);
        driver->SetTaxValueEnabled(false);
        driver->SetStringForPrinting(QStringLiteral("Обувь"));
        return driver->FNOperation();
    }
    int CloseReceipt()
    {
        // The payment equals the single position's price of 100.
        Pay({100});
        driver->SetRoundingSumm(0);
        driver->SetTaxType(0);
        return driver->FNCloseCheckEx();
    }
    // The positions (1059) of a stored document.
    QList<TlvNode> Positions(int number)
    {
        // A missing or unparsable document gives an empty list. Only top-level 1059 nodes are
        // taken.
        QList<TlvNode> items;
        const auto doc = Document(number);
        const auto nodes = doc ? TlvReader::parse(doc->tlv) : std::nullopt;
        for (const TlvNode &n : nodes.value_or(QList<TlvNode>()))
            if (n.tag == 1059)
                items << n;
        return items;
    }
};

TEST_F(Marking, TheStorageChecksEachKindOfCodeByItself)
{
    struct Case {
        const char *what;
        QString code;
        int type, kind, result, error, type2;
    } const cases[] = {
        {"check code of 44 with a known key", kCode44, 17485, 3, 3, 0, 4},
        {"check code of 88", kCode88, 17485, 0, 3, 0, 2},
        {"a signature that does not verify", kBadSignature, 17485, 3, 1, 0, 4},
        {"a key the storage lacks", "0104600000000001215abcde" + GS + "91ZZ99" + GS + "92" + QString(44, 'S'), 17485, 3, 0, 2, 4},
        {"key without a signature", "0104600000000001215abcde" + GS + "91EE10", 17485, 0, 0, 3, 0},
        {"a signature of another length", "0104600000000001215abcde" + GS + "91EE10" + GS + "92" + QString(40, 'S'), 17485, 0, 0, 3, 0},
        {"short check code (AI 93)", "0104600000000001215abcde" + GS + "93abcd", 17485, 1, 0, 1, 5},
        {"29 characters", "04600000000004ABCDEFGHIJKLMNO", 17485, 2, 0, 1, 1},
        {"GS1 without marking", "0104600000000001215abcde", 17485, 255, 0, 1, 255},
        {"EAN-13", "4600000000001", 17677, 255, 0, 1, 255},
        {"not a code", "1234567890123456789012", 0, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        // Every case is declined after its checks. Otherwise the next Send would be refused with
        // kResultWrongSequence while the code waits as CodePassed.
        ASSERT_EQ(Send(c.code), 0) << c.what;
        EXPECT_EQ(driver->MarkingType(), c.type) << c.what;
        EXPECT_EQ(driver->MarkingTypeEx(), c.kind) << c.what;
        EXPECT_EQ(driver->CheckItemLocalResult(), c.result) << c.what;
        EXPECT_EQ(driver->CheckItemLocalError(), c.error) << c.what;
        EXPECT_EQ(driver->MarkingType2(), c.type2) << c.what;
        EXPECT_EQ(driver->KMServerErrorCode(), -1) << c.what;
        EXPECT_EQ(WorkState(), marking::CodePassed) << c.what;
        ASSERT_EQ(driver->FNDeclineMarkingCode(), 0) << c.what;
    }
}

TEST_F(Marking, ASoldCodeLeavesOneNotificationThatConfirmsAway)
{
    ASSERT_EQ(CheckCode(kCode44, 1), 0);
    EXPECT_EQ(driver->KMServerErrorCode(), 0);
    EXPECT_EQ(driver->KMServerCheckingStatus(), kAllGood);
    // The server's answer as the driver hands it back, compared byte for byte.
    EXPECT_EQ(HexToBytes(driver->TLVDataHex()).toHex(' '), QByteArray("39 08 01 00 00 3d 08 01 00 01 3a 08 01 00 0f"));
    EXPECT_EQ(WorkState(), marking::AnswerReceived);
    ASSERT_EQ(driver->FNAcceptMakringCode(), 0);
    EXPECT_EQ(driver->KMServerCheckingStatus(), kAllGood);
    EXPECT_EQ(WorkState(), marking::Idle);
    // Accepting saves one result, and the sale below consumes it, bringing the count back to 0.
    EXPECT_EQ(driver->MCCheckResultSavedCount(), 1);

    ASSERT_EQ(SellPosition(kCode44), 0);
    WorkState();
    EXPECT_EQ(driver->MCNotificationStatus(), 1);
    EXPECT_EQ(driver->MCRealizationCount(), 1);
    EXPECT_EQ(driver->MCCheckResultSavedCount(), 0);
    ASSERT_EQ(CloseReceipt(), 0);
    const int document = LastDocument();
    const QList<TlvNode> items = Positions(document);
    ASSERT_EQ(items.size(), 1);
    ASSERT_NE(items[0].find(2000), nullptr);
    EXPECT_EQ(items[0].find(2000)->value, kCode44.toLatin1());
    // Tag 2106 records the server's status for the code, and tag 2110 records the item status
    // given to CheckCode.
    EXPECT_EQ(TlvReader::toUInt(items[0].find(2106)->value), quint64(kAllGood));
    EXPECT_EQ(TlvReader::toUInt(items[0].find(2110)->value), 1u);
    WorkState();
    EXPECT_EQ(driver->MCNotificationStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 1);

    // The notification, block by block, as a reader collects it.
    ASSERT_EQ(driver->FNBeginReadNotifications(), 0);
    EXPECT_EQ(driver->NotificationCount(), 1);
    const int number = driver->NotificationNumber();
    const int size = driver->NotificationSize();
    QByteArray data;
    int rc = 0;
    // Each block must start where the bytes collected so far end, so the blocks arrive in order
    // with no gaps or overlap.
    while ((rc = driver->FNReadNotificationBlock()) == 0) {
        ASSERT_EQ(driver->DataOffset(), data.size());
        data += StringToBytes(driver->DataBlock());
    }
    // Reading ends with result 8 after the last block, not with some other failure.
    EXPECT_EQ(rc, 8);
    ASSERT_EQ(data.size(), size);
    const quint16 crc = emu::fn::notificationChecksum(data);
    // Bytes 2 and 3 hold the checksum, least significant byte first, and the tags start at byte 4.
    EXPECT_EQ(quint16(quint8(data[2]) | (quint8(data[3]) << 8)), crc);
    const auto content = TlvReader::parse(data.mid(4));
    ASSERT_TRUE(content.has_value());
    const TlvNode *sold = TlvReader::find(*content, 2007);
    ASSERT_NE(sold, nullptr);
    EXPECT_TRUE(sold->value.contains(kCode44.toLatin1()));
    EXPECT_EQ(TlvReader::toUInt(TlvReader::find(*content, 1040)->value), quint64(document));

    driver->SetNotificationNumber(number);
    // Flipping one bit of the checksum must be enough to refuse the confirmation.
    driver->SetCheckSum(crc ^ 1);
    EXPECT_NE(driver->FNConfirmNotificationRead(), 0) << "a wrong checksum";
    driver->SetCheckSum(crc);
    ASSERT_EQ(driver->FNConfirmNotificationRead(), 0);
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 0);
}

TEST_F(Marking, DeclinedOrUncheckedCodesAreNotSold)
{
    ASSERT_EQ(CheckCode(kCode44, 1), 0);
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);
    EXPECT_EQ(driver->KMServerCheckingStatus(), kAllGood);
    EXPECT_EQ(WorkState(), marking::Idle);
    EXPECT_EQ(driver->MCCheckResultSavedCount(), 0);
    // A declined code has no saved result, so its sale is refused.
    EXPECT_EQ(SellPosition(kCode44), marking::kResultNotChecked);
    // Bits 0 to 3 of the mode would read 8 if the refused position had still opened a receipt.
    EXPECT_NE(EcrMode() & 0x0F, 8) << "the refused position opened no receipt";

    // An accepted result is sold once; the buffer's clearing drops what is saved.
    ASSERT_EQ(CheckCode(kCode44, 1), 0);
    ASSERT_EQ(driver->FNAcceptMakringCode(), 0);
    ASSERT_EQ(SellPosition(kCode44), 0);
    EXPECT_EQ(SellPosition(kCode44), marking::kResultNotChecked);
    ASSERT_EQ(CheckCode(kCode88, 1), 0);
    ASSERT_EQ(driver->FNAcceptMakringCode(), 0);
    // Clearing the buffer drops kCode88's accepted result before it is sold.
    ASSERT_EQ(driver->FNMarkingClearBuffer(), 0);
    EXPECT_EQ(SellPosition(kCode88), marking::kResultNotChecked);
    // Goods that are not marked take no code, whatever BarCode holds.
    driver->SetPaymentItemSign(1);
    // With subject 1, FNOperation succeeds even though BarCode still holds kCode88.
    EXPECT_EQ(driver->FNOperation(), 0);
}

TEST_F(Marking, TheServerAnswersFromItsData)
{
    struct Case {
        const char *what;
        QString code;
        // The planned status sent to the server, which the server's data compares against the
        // statuses it accepts for the code.
        int itemStatus;
        int status;
    } const cases[] = {
        {"a planned status it accepts", kPickyCode, 5, kAllGood},
        {"a planned status it does not", kPickyCode, 2, 0x07},
        {"no planned status", kCode44, 0, 0x07},
        {"a code it does not know", kUnknownCode, 1, 0x07},
        {"a signature that does not verify", kBadSignature, 1, 0x0D},
        {"a code the storage cannot check", "0104600000000001215abcde" + GS + "93abcd", 1, kAllGood},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(CheckCode(c.code, c.itemStatus), 0) << c.what;
        EXPECT_EQ(driver->KMServerErrorCode(), 0) << c.what;
        EXPECT_EQ(driver->KMServerCheckingStatus(), c.status) << c.what;
        ASSERT_EQ(driver->FNDeclineMarkingCode(), 0) << c.what;
    }
}

TEST_F(Marking, ServerFaults)
{
    SetFault(QStringLiteral("timeout"));
    ASSERT_EQ(CheckCode(kCode44, 1), 0);
    // On a timeout, the status holds only the storage's bits and no TLV answer is given. The code
    // still waits as RequestFormed and can be accepted.
    EXPECT_EQ(driver->KMServerErrorCode(), 255);
    EXPECT_EQ(driver->KMServerCheckingStatus(), 0x03) << "the storage's own check only";
    EXPECT_TRUE(driver->TLVDataHex().isEmpty());
    EXPECT_EQ(WorkState(), marking::RequestFormed);
    ASSERT_EQ(driver->FNAcceptMakringCode(), 0);
    EXPECT_EQ(driver->KMServerCheckingStatus(), 0x03);

    SetFault(QStringLiteral("answer-error:5"));
    ASSERT_EQ(CheckCode(kCode44, 1), 0);
    EXPECT_EQ(driver->KMServerErrorCode(), 32);
    // An answer error puts its reason (5) in the status until the decline restores what the
    // storage's check found.
    EXPECT_EQ(driver->KMServerCheckingStatus(), 5);
    EXPECT_EQ(WorkState(), marking::RequestFormed);
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);
    EXPECT_EQ(driver->KMServerCheckingStatus(), 0x03) << "what the code's check found";
}

TEST_F(Marking, CommandsOutOfOrderAndBadInputs)
{
    // With nothing pending, accepting or declining is out of sequence.
    EXPECT_EQ(driver->FNAcceptMakringCode(), marking::kResultWrongSequence);
    EXPECT_EQ(driver->FNDeclineMarkingCode(), marking::kResultWrongSequence);
    ASSERT_EQ(CheckCode(kCode44, 1), 0);
    EXPECT_EQ(CheckCode(kCode88, 1), marking::kResultWrongSequence) << "the first one waits for its accept or decline";
    EXPECT_EQ(Send(kCode88), marking::kResultWrongSequence);
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);

    ASSERT_EQ(Send(kCode44), 0);
    ASSERT_EQ(CheckCode(kCode44, 1), 0) << "a code passed may go on to the online check";
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);

    const QString quantity = StrToHex(QByteArray::fromHex("3c 08 01 00 0b ff 03 02 00 01 0f"));
    // A quantity TLV is accepted with item status 2 but refused with status 1. "3C 08 05" breaks
    // off inside its two-byte length, so it is refused as a broken TLV.
    EXPECT_EQ(CheckCode(kCode44, 2, quantity), 0);
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);
    EXPECT_EQ(CheckCode(kCode44, 2, "3C 08 05"), marking::kResultBadParameters) << "a broken TLV";
    EXPECT_EQ(CheckCode(kCode44, 1, quantity), marking::kResultBadParameters) << "quantity for a piece";
    EXPECT_EQ(CheckCode(kCode44, 7), marking::kResultBadParameters);
    EXPECT_EQ(CheckCode(QString(), 1), marking::kResultBadParameters);
    // None of the refused checks left a code pending.
    EXPECT_EQ(WorkState(), marking::Idle);
}

TEST_F(Marking, AFullNotificationStoreBlocksTheWork)
{
    ASSERT_TRUE(engine->transact([](emu::Store &s) {
        // The notification store is filled to capacity directly in the state, without selling
        // anything.
        for (int i = 0; i < emu::fn::kNotificationCapacity; ++i)
            emu::fn::queueNotification(s, QByteArray::fromHex("a0 0f 01 00 01"));
    }));
    EXPECT_EQ(WorkState(), marking::Blocked);
    // When the store is full, both the storage check and the online check are refused with
    // kResultBlocked.
    EXPECT_EQ(driver->MCStorageSize(), 3);
    EXPECT_EQ(driver->MCCommandFlags(), 0);
    EXPECT_EQ(Send(kCode44), marking::kResultBlocked);
    EXPECT_EQ(CheckCode(kCode44, 1), marking::kResultBlocked);
}

TEST_F(Marking, ProductCodeOfAnOlderFormatPosition)
{
    driver->SetBarCode(QString());
    // The position is sold without a code. FNSendItemCodeData then adds each code as a separate
    // 1162 tag inside that one position.
    ASSERT_EQ(SellPosition(QString()), 0);
    driver->SetMarkingType(17485);
    driver->SetGTIN(QStringLiteral("04600000000001"));
    driver->SetSerialNumber(QStringLiteral("ABC"));
    ASSERT_EQ(driver->FNSendItemCodeData(), 0);
    driver->SetMarkingType(17677);
    driver->SetBarCode(QStringLiteral("4600000000001"));
    ASSERT_EQ(driver->FNSendItemCodeData(), 0) << "a second code of the same position";
    ASSERT_EQ(CloseReceipt(), 0);
    const QList<TlvNode> items = Positions(LastDocument());
    ASSERT_EQ(items.size(), 1);
    QList<QByteArray> codes;
    for (const TlvNode &n : items[0].children)
        if (n.tag == 1162)
            codes << n.value.toHex(' ');
    EXPECT_EQ(codes, (QList<QByteArray>{"44 4d 04 2f 05 5d b0 01 41 42 43", "45 0d 34 36 30 30 30 30 30 30 30 30 30 30 31"}));
    driver->SetMarkingType(17485);
    driver->SetGTIN(QStringLiteral("12a"));
    // A GTIN containing a letter is refused.
    EXPECT_NE(driver->FNSendItemCodeData(), 0);
}

// The server answers from the file the state names; a file it cannot read leaves the built-in
// one, and the state's fault overrides the file's.
TEST_F(Marking, TheServersFileComesFromTheState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file's only key is AA01, so the storage no longer knows EE10. The file's code entry
    // accepts status 3, and its fault is "none".
    file.write(R"({"keys": ["AA01"], "codes": [{"code": "0104600000000009215zzzzz", "statuses": [3]}], "fault": "none"})");
    file.close();
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(marking::kServerFile, path); }));
    ASSERT_EQ(CheckCode(kUnknownCode, 3), 0);
    // Error 2 is the result that "a key the storage lacks" gives in the local-check table.
    EXPECT_EQ(driver->CheckItemLocalError(), 2) << "the file's keys replace the built-in ones";
    EXPECT_EQ(driver->KMServerCheckingStatus(), kAllGood) << "known now, with the status it accepts";
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);
    SetFault(QStringLiteral("answer-error"));
    ASSERT_EQ(CheckCode(kUnknownCode, 3), 0);
    EXPECT_EQ(driver->KMServerErrorCode(), 32);
    // The state's fault without a reason overrides the file's "none" and reports reason 2.
    EXPECT_EQ(driver->KMServerCheckingStatus(), 2) << "the default reason";
    ASSERT_EQ(driver->FNDeclineMarkingCode(), 0);
}

TEST(MarkingServer, FilesAndFaults)
{
    marking::ServerData data;
    QString error;
    // A valid file sets both the fault kind and its reason from "answer-error:7".
    EXPECT_TRUE(marking::parseServerData(R"({"codes": [{"code": "01x"}], "fault": "answer-error:7"})", &data, &error));
    EXPECT_EQ(data.fault, marking::ServerFault::AnswerError);
    EXPECT_EQ(data.reason, 7);
    // Each of these fails to parse, and the test expects parseServerData to return false for each
    // one.
    for (const char *bad : {"[1]", "{\"fault\": \"slow\"}", "{\"codes\": [{}]}", "{\"reason\": 6}", "not json"})
        EXPECT_FALSE(marking::parseServerData(bad, &data, &error)) << bad;
    marking::ServerFault fault;
    int reason = 0;
    EXPECT_TRUE(marking::parseFault(QStringLiteral("timeout"), &fault, &reason));
    EXPECT_EQ(fault, marking::ServerFault::Timeout);
    // Parsing is case-sensitive, a timeout takes no reason, and an empty fault is refused.
    for (const char *bad : {"timeout:2", "answer-error:6", "answer-error:x", "", "TIMEOUT"})
        EXPECT_FALSE(marking::parseFault(QString::fromLatin1(bad), &fault, &reason)) << bad;
}
