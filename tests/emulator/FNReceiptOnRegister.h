#pragma once
// A caller of the fiscal storage's receipts on a registered virtual register: opening, positions
// with their calculation sign, VAT rate, method and subject, the closing with sixteen payment
// kinds, tags of the receipt and of a position, and the stored documents read back.

#include "common/FiscalTlv.h"
#include "tests/emulator/ReceiptOnRegister.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Register codes of the receipt types (OpenCheck's CheckType) by calculation sign 1..4.
inline constexpr int kOpenCode[] = {-1, 0, 2, 1, 3};

struct Position {
    int sign = 1;           // calculation sign (FNOperation's CheckType)
    double price = 100;
    double quantity = 1;
    int vat = 1;
    int method = 4;
    int subject = 1;
    std::optional<double> amount; // Summ1 of the position
    std::optional<double> tax;    // TaxValue of the position
    QString name = QStringLiteral("Товар");
    int measure = 0;              // MeasureUnit
    std::optional<std::pair<QString, QString>> fraction; // Numerator and Denominator
};

class FNReceipts : public ReceiptOnRegister {
public:
    int Open(int sign, int (TZelmar::*method)() = &TZelmar::OpenCheck)
    {
        driver->SetCheckType(kOpenCode[sign]);
        return (driver.get()->*method)();
    }

    int Add(const Position &p)
    {
        driver->SetCheckType(p.sign);
        driver->SetPrice(rub(p.price));
        driver->SetQuantity(p.quantity);
        driver->SetTax1(p.vat);
        driver->SetDepartment(1);
        driver->SetPaymentTypeSign(p.method);
        driver->SetPaymentItemSign(p.subject);
        driver->SetSumm1Enabled(p.amount.has_value());
        driver->SetSumm1(p.amount ? rub(*p.amount) : 0);
        driver->SetTaxValueEnabled(p.tax.has_value());
        driver->SetTaxValue(p.tax ? rub(*p.tax) : 0);
        driver->SetStringForPrinting(p.name);
        driver->SetMeasureUnit(p.measure);
        driver->SetDivisionalQuantity(p.fraction.has_value());
        driver->SetNumerator(p.fraction ? p.fraction->first : QStringLiteral("1"));
        driver->SetDenominator(p.fraction ? p.fraction->second : QStringLiteral("1"));
        return driver->FNOperation();
    }

    int Close(std::initializer_list<double> payments, int roundingKopecks = 0, int taxType = 0)
    {
        Pay(payments);
        driver->SetRoundingSumm(roundingKopecks);
        driver->SetTaxType(taxType);
        return driver->FNCloseCheckEx();
    }

    int SendTag(bool position, int number, int type, const std::function<void(TZelmar &)> &value)
    {
        driver->SetTagNumber(number);
        driver->SetTagType(type);
        value(*driver);
        return position ? driver->FNSendTagOperation() : driver->FNSendTag();
    }
    int SendText(bool position, int number, const QString &value)
    {
        return SendTag(position, number, 7, [&](TZelmar &d) { d.SetTagValueStr(value); });
    }
    int SendByte(bool position, int number, int value)
    {
        return SendTag(position, number, 0, [&](TZelmar &d) { d.SetTagValueInt(value); });
    }

    // The stored document's tags, decoded.
    QList<TlvNode> Stored(int number, int *type = nullptr)
    {
        const auto doc = Document(number);
        EXPECT_TRUE(doc.has_value());
        if (!doc)
            return {};
        if (type)
            *type = doc->type;
        const std::optional<QList<TlvNode>> nodes = TlvReader::parse(doc->tlv);
        EXPECT_TRUE(nodes.has_value());
        return nodes.value_or(QList<TlvNode>());
    }
};

