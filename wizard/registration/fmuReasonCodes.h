#pragma once
// "Коды причин изменения сведений о ККТ": one check box per reason for a change of the
// register's data (format 1.2); the ticked boxes make a 32-bit mask, box n standing for bit n-1.

#include <QDialog>
#include <vector>

class QCheckBox;

namespace wizard {

class TfmReasonCodes : public QDialog {
    Q_OBJECT
public:
    explicit TfmReasonCodes(QWidget *Parent = nullptr);
    // Ticks exactly the boxes whose bits are set.
    void SetCode(quint32 Code);
    quint32 GetCode() const;

    struct TBox {
        int Bit;
        QCheckBox *Box;
    };
    const std::vector<TBox> &Boxes() const { return FBoxes; }

private:
    std::vector<TBox> FBoxes;
};

} // namespace wizard
