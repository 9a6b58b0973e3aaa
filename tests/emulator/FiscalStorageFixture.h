#pragma once
// A driver on a fresh virtual register with the system administrator's password, with the
// helpers the fiscal storage tests share: table cells, the registration inputs, and the tags of
// a stored document.

#include "common/FiscalTlv.h"
#include "common/RNMUtil.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QList>
#include <QString>
#include <optional>

namespace fiscal_test {

// Storage answers.
constexpr int kOtherState = 2;
constexpr int kWrongLifePhase = 5;
constexpr int kNoData = 8;
constexpr int kBadParameters = 9;
constexpr int kResourceExhausted = 18;

constexpr int kSysAdminPassword = 30;
inline const QString kInn = QStringLiteral("7712345671");

class StorageFixture : public VirtualRegisterTest {
public:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(kSysAdminPassword);
        registerSerial = engine->profile().identity.value("serialNumber").toString();
    }

    void WriteCell(int table, int field, const QVariant &value)
    {
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), table, 1, field, value); });
        ASSERT_EQ(rc, 0) << table << "." << field;
    }

    QString Cell(int table, int field)
    {
        QString v;
        engine->transact([&](emu::Store &s) { v = emu::readCell(s, engine->profile(), table, 1, field).toString(); });
        return v;
    }

    // The registration inputs of a company with the RNM of this ordinal part.
    void SetRegistrationInputs(const QString &ordinal, int taxType = 1, int workMode = 0)
    {
        driver->SetINN(kInn);
        driver->SetKKTRegistrationNumber(MakeRNM(ordinal, kInn, registerSerial));
        driver->SetTaxType(taxType);
        driver->SetWorkMode(workMode);
    }

    QString FnSerial()
    {
        EXPECT_EQ(driver->FNGetSerial(), 0);
        return driver->SerialNumber();
    }

    // The tags of a stored document, straight from the storage.
    QList<TlvNode> StoredTags(int number, int *type = nullptr)
    {
        std::optional<emu::fn::Document> doc;
        engine->transact([&](emu::Store &s) { doc = emu::fn::document(s, quint32(number)); });
        EXPECT_TRUE(doc) << number;
        if (!doc)
            return {};
        if (type)
            *type = doc->type;
        return Parse(doc->tlv);
    }

    static QList<TlvNode> Parse(const QByteArray &tlv)
    {
        const auto nodes = TlvReader::parse(tlv);
        EXPECT_TRUE(nodes) << "not a TLV sequence";
        return nodes ? *nodes : QList<TlvNode>();
    }

    // A tag of the document's top level (not of its composites).
    static const TlvNode *Top(const QList<TlvNode> &nodes, int tag)
    {
        for (const TlvNode &n : nodes)
            if (n.tag == tag)
                return &n;
        return nullptr;
    }

    static QString Text(const QList<TlvNode> &nodes, int tag)
    {
        const TlvNode *n = Top(nodes, tag);
        return n ? TlvReader::toString(n->value) : QStringLiteral("<missing %1>").arg(tag);
    }

    static qint64 Number(const QList<TlvNode> &nodes, int tag)
    {
        const TlvNode *n = Top(nodes, tag);
        return n ? qint64(TlvReader::toUInt(n->value)) : -1;
    }

    QString registerSerial;
};

} // namespace fiscal_test
