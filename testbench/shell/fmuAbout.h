#pragma once
// The about box: the program's name, the driver's and the bench's versions, the web site.

#include "testbench/shell/untPages.h"

#include <QDialog>

class TfmAbout : public QDialog, public TBaseForm {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *Parent = nullptr);
};

// Shows the about box modally, owned by Owner.
void ShowAboutBox(QWidget *Owner);
