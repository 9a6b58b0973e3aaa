#pragma once
// Page "Атрибуты чека" of the group "ФН чеки (ФФД 1.05-1.2)": attributes of the receipt being
// built (buyer contact, sender's e-mail, the user's own attribute, correction grounds, buyer
// data, the operational and industry attributes, the cashless payment data) sent as tags.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QScrollArea;
class QTimeEdit;
class TDriver;

// The cashless amount of tag 1082 in kopecks: "," or "." as the separator, rounded half to
// even; from 0 to 2^48-1 (six bytes), else the conversion error naming the field.
quint64 CashlessAmountKopecks(const QString &Text, const QString &FieldName);

class TfmFNCheckAttributes : public TPage {
    Q_OBJECT
public:
    explicit TfmFNCheckAttributes(QWidget *Parent = nullptr);

    // The order-number field is on only for a correction by order.
    void UpdatePage() override;

    void btnCustomerEmailClick();
    void btnSenderEmailClick();
    void btnUserAttributeClick();
    void btnCorrectionClick();
    void btnCustomerClick();
    void btnOperationAttributeClick();
    void btnIndustryCheckClick();
    void btnIndustryItemClick();
    void btnCashlessClick();

    QLineEdit *edtCustomerEmail = nullptr, *edtSenderEmail = nullptr, *edtUserAttributeName = nullptr,
              *edtUserAttributeValue = nullptr;
    QComboBox *cbCorrectionType = nullptr;
    QLineEdit *edtDocNumber = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLineEdit *edtCustomer = nullptr, *edtCustomerINN = nullptr, *edtCustomerOrigin = nullptr,
              *edtCustomerDocumentData = nullptr, *edtCustomerAddress = nullptr;
    QDateEdit *dtCustomerBirthday = nullptr;
    QComboBox *cbCustomerDocumentType = nullptr;
    QCheckBox *chkCustomer = nullptr, *chkCustomerINN = nullptr, *chkCustomerBirthday = nullptr, *chkCustomerOrigin = nullptr,
              *chkCustomerDocumentType = nullptr, *chkCustomerDocumentData = nullptr, *chkCustomerAddress = nullptr;
    QLineEdit *edtOperationID = nullptr, *edtOperationData = nullptr;
    QDateEdit *dtOperationDate = nullptr;
    QTimeEdit *dtOperationTime = nullptr;
    QCheckBox *chkOperationID = nullptr, *chkOperationData = nullptr, *chkOperationDateTime = nullptr;
    QLineEdit *edtFOIV = nullptr, *edtIndustryDocNumber = nullptr, *edtIndustryReqValue = nullptr;
    QDateEdit *dtIndustryDocDate = nullptr;
    QCheckBox *chkFOIV = nullptr, *chkIndustryDocDate = nullptr, *chkIndustryDocNumber = nullptr, *chkIndustryReqValue = nullptr;
    QLineEdit *edtCashlessSumm = nullptr, *edtCashlessPaymentSign = nullptr, *edtCashlessID = nullptr, *edtCashlessDet = nullptr;
    QCheckBox *chCashlessDet = nullptr;

private:
    // The industry attribute's four sub-tags into the open composite (or each on its own, bound
    // to the operation, when Separately).
    void SendIndustry(TDriver &Driver, bool Separately);
};
