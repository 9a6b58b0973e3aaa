#pragma once
// Controls shared by the connection pages: the port and rate lists, spin boxes for driver
// numbers, labelled rows.

class QComboBox;
class QGridLayout;
class QSpinBox;
class QString;
class QWidget;

// An empty port list; FillComPortList gives it "COM1" ... "COM256" (item i is port i + 1).
QComboBox *CreateComPortList(const char *Name, QWidget *Parent);
void FillComPortList(QComboBox *List);
// "2400" ... "921600"; the item index is the driver's baud-rate index.
QComboBox *CreateBaudRateList(const char *Name, QWidget *Parent);
// A whole-number field over the full range of a driver integer.
QSpinBox *CreateNumberEdit(const char *Name, QWidget *Parent, int Minimum = 0);
// Selects item Index, or nothing when Index is not an item of the list.
void SelectItem(QComboBox *List, int Index);
// Adds Label and Field as the next row of Grid; returns the label.
class QLabel *AddRow(QGridLayout *Grid, const char *Label, QWidget *Field);
