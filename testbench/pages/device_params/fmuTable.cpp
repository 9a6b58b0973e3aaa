/*
 * Works with the register's settings tables through the driver: the structure of a table or a
 * field, reading and writing one cell, initialising the tables, the driver's table editor, and
 * export to a file and import back. Most buttons are declared as data. Each one writes the listed
 * properties from the fields, calls its method, and lets its Show callback fill the report from
 * the driver's properties. A non-zero FieldType means a string field; zero means a number field
 * with limits.
 */
#include "testbench/pages/device_params/fmuTable.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using T = TfmTable;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

const F kFields[] = {
    F::Int(&T::edtTableNumber, "edtTableNumber", N_("Номер таблицы:"), "1").Feeds(P::TableNumber),
    F::Int(&T::edtRowNumber, "edtRowNumber", N_("Номер ряда:"), "1").Feeds(P::RowNumber),
    F::Int(&T::edtFieldNumber, "edtFieldNumber", N_("Номер поля:"), "1").Feeds(P::FieldNumber),
    F::Text(&T::edtValue, "edtValue", N_("Значение:"), FIXED_("0123456789012345678901234567890123456789")).Feeds(P::ValueOfFieldString),
    F::Text(&T::edtFileName, "edtFileName", N_("Имя файла:")).Feeds(P::FileName)
        .SideButton(nullptr, "btnSelectFile", FIXED_("..."), &T::btnSelectFileClick),
};

const B kButtons[] = {
    B("btnGetTableStruct", N_("Получить структуру таблицы")).Writes({P::TableNumber}).Calls(M::GetTableStruct)
        .Shows(&T::ShowTableStruct),
    B("btnGetFieldStruct", N_("Получить структуру поля")).Writes({P::TableNumber, P::FieldNumber}).Calls(M::GetFieldStruct)
        .Shows(&T::ShowFieldStruct),
    B("btnReadTable", N_("Прочитать таблицу")).Writes({P::TableNumber, P::FieldNumber, P::RowNumber}).Calls(M::ReadTable)
        .Shows(&T::ShowReadCell),
    B("btnWriteTable", N_("Записать таблицу")).Writes({P::TableNumber, P::FieldNumber, P::RowNumber, P::ValueOfFieldString})
        .Calls(M::WriteTable).Shows(&T::ShowWrittenCell),
    B("btnInitTable", N_("Инициализировать таблицы")).Click(&T::btnInitTableClick),
    B("btnShowTablesDlg", N_("Редактирование таблиц...")).Click(&T::btnShowTablesDlgClick),
    B("btnExportTables", N_("Сохранить таблицы в файл")).Writes({P::FileName}).Calls(M::ExportTables).KeepsOutput(),
    B("btnImportTables", N_("Загрузить таблицы из файла")).Writes({P::FileName}).Calls(M::ImportTables).KeepsOutput(),
};

// Builds a "name: value" line from a translated name.
QString NameValue(const char *Name, const QString &Value) { return GetRes(Name) + QStringLiteral(": ") + Value; }

QString FieldTypeLine(TDriver &d) { return GetRes(d.FieldType() ? N_("Тип поля: строка") : N_("Тип поля: число")); }

// The limits of a number field, as the unsigned 32-bit words they are.
void AddLimits(TReportLines &r, TDriver &d)
{
    // String fields have no limits, so nothing is added for them.
    if (d.FieldType())
        return;
    r.AddPlain(NameValue(N_("Мин. значение"), UInt32Text(d.MINValueOfField())));
    r.AddPlain(NameValue(N_("Макс. значение"), UInt32Text(d.MAXValueOfField())));
}

} // namespace

TfmTable::TfmTable(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Таблицы"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), {ReportArea(this, &T::Memo), 1}}), 1}, ButtonColumn(this, kButtons)}));
}

void TfmTable::ShowTableStruct(TReportLines &r, TDriver &d)
{
    r.AddPlain(NameValue(N_("Название таблицы"), d.TableName()));
    r.AddPlain(NameValue(N_("Количество рядов"), QString::number(d.RowNumber())));
    r.AddPlain(NameValue(N_("Количество полей"), QString::number(d.FieldNumber())));
}

void TfmTable::ShowFieldStruct(TReportLines &r, TDriver &d)
{
    r.AddPlain(NameValue(N_("Название поля"), d.FieldName()));
    r.AddPlain(FieldTypeLine(d));
    r.AddPlain(NameValue(N_("Размер поля"), QString::number(d.FieldSize())));
    AddLimits(r, d);
}

void TfmTable::ShowValue(TDriver &d)
{
    // After a read or a write, the value field shows what the driver holds: the string or the
    // unsigned number, chosen by the field type.
    edtValue->setText(d.FieldType() ? d.ValueOfFieldString() : UInt32Text(d.ValueOfFieldInteger()));
}

void TfmTable::ShowReadCell(TReportLines &r, TDriver &d)
{
    ShowFieldStruct(r, d);
    ShowValue(d);
}

void TfmTable::ShowWrittenCell(TReportLines &r, TDriver &d)
{
    // The name and size lines are indented under the heading; the type line and the limits are
    // not.
    const QString indent(4, QLatin1Char(' '));
    r.AddPlain(GetRes("Структура поля") + QLatin1Char(':'));
    r.AddPlain(indent + NameValue(N_("Название поля"), d.FieldName()));
    r.AddPlain(FieldTypeLine(d));
    r.AddPlain(indent + NameValue(N_("Размер поля"), QString::number(d.FieldSize())));
    AddLimits(r, d);
    ShowValue(d);
}

void TfmTable::btnInitTableClick()
{
    RunGuarded([this] {
        // The confirmation comes first; answering no returns without calling InitTable.
        if (!AskYesNo(this, GetRes("Инициализировать таблицы"), GetRes("Вы уверены?")))
            return;
        RunOperation([] { Check(Driver()->InitTable()); });
    });
}

void TfmTable::btnShowTablesDlgClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The window's handle is passed as an int so the driver's dialog gets this window as
        // parent.
        d.SetParentWnd(int(window()->winId()));
        Check(d.ShowTablesDlg());
    });
}

void TfmTable::btnSelectFileClick()
{
    RunGuarded([this] {
        // A save dialog lets a file that does not exist yet be picked. The name only goes into the
        // field, where the export and import buttons take it.
        const QString name = AskSaveFileName(this, GetRes("CSV (*.csv);;Все файлы (*)"), QStringLiteral("csv"));
        if (!name.isEmpty())
            edtFileName->setText(name);
    });
}
