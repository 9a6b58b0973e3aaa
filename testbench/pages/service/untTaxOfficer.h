#pragma once
// What both tax inspector pages share: the question before the inspector's password goes to
// the register.

class QWidget;
class TDriver;

// True when the driver already entered this password as the inspector's; otherwise the user is
// asked, since a wrong one locks the printer until the right one is entered.
bool ConfirmTaxPassword(QWidget *Page, TDriver &Driver);
