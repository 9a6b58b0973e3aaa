#pragma once
// Page "Таблицы" of the group "Параметры устройства": the structure of a settings table and of
// its fields, reading and writing one cell, initialising the tables, the driver's own table
// editor, and all tables to a file and back.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmTable : public TPage {
    Q_OBJECT
public:
    explicit TfmTable(QWidget *Parent = nullptr);

    void ShowTableStruct(TReportLines &Report, TDriver &Driver);
    void ShowFieldStruct(TReportLines &Report, TDriver &Driver);
    void ShowReadCell(TReportLines &Report, TDriver &Driver);
    void ShowWrittenCell(TReportLines &Report, TDriver &Driver);
    void btnInitTableClick();
    void btnShowTablesDlgClick();
    void btnSelectFileClick();

    QLineEdit *edtTableNumber = nullptr;
    QLineEdit *edtRowNumber = nullptr;
    QLineEdit *edtFieldNumber = nullptr;
    QLineEdit *edtValue = nullptr;
    QLineEdit *edtFileName = nullptr;
    QPlainTextEdit *Memo = nullptr;

private:
    void ShowValue(TDriver &Driver);
};
