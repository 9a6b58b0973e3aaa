#pragma once
// The wizard's main window: a title area with the caption of the page on screen, the page site
// showing one page at a time, and the buttons "< Назад", "Далее >", home and driver settings.

#include "wizard/frame/untController.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace wizard {
class TParamPages;

// How the window is set up; the defaults are the program's own.
struct TWizardOptions {
    // The folder looked in for "X5.ini"; empty: the running program's folder.
    QString ProgramDir;
    // Makes the wizard's driver object; empty: a TZelmar on the stored settings.
    TDriverFactory DriverFactory;
};

class TfmMain : public QWidget, public TWizardWindow {
    Q_OBJECT
public:
    explicit TfmMain(const TWizardOptions &Options = {}, QWidget *Parent = nullptr);
    ~TfmMain() override;

    // Act like a click on the button, but only while it is enabled.
    void Next() override;
    void Prev() override;
    void Home() override;
    void EnableNext(bool Value) override;
    void EnablePrev(bool Value) override;
    void EnableHome(bool Value) override;
    void EnableSettings(bool Value) override;
    TParamPage *FindPageByClass(const QString &ClassName) const override;

    TParamPages &Pages() const { return *FPages; }
    // Registry index of the page on screen; -1 before the first show.
    int PageIndex() const { return FIndex; }
    QString TitleText() const;

    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnHome = nullptr;
    QPushButton *btnMenu = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void CreatePages();
    void ShowPage(int Index);
    void btnNextClick();
    void btnPrevClick();
    void btnHomeClick();
    void btnMenuClick();

    int FIndex = -1;
    bool FFirstShown = false;
    bool FClosed = false;
    std::unique_ptr<TParamPages> FPages;
    QLabel *pnlTop = nullptr;
    QWidget *pnlSite = nullptr;
    QStackedWidget *FSite = nullptr;
};

// "Enrolla <version> (<bits>-bit)", with " [X5]" in X5 mode.
QString WizardTitle(bool X5Mode);
// True when the folder holds "X5.ini".
bool X5ModeFileExists(const QString &ProgramDir);

} // namespace wizard
