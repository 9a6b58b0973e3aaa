#pragma once
// The dialog "Выберите диапазон документов": the first and the last document of a range, each
// from 1 to the last document of the storage, the first never above the last.

#include <QDialog>

class QSpinBox;

class TfmSelectFNDocumentRange : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelectFNDocumentRange(int LastNumber, QWidget *Parent = nullptr);

    int First() const;
    int Last() const;

    QSpinBox *seFirst = nullptr;
    QSpinBox *seLast = nullptr;
};
