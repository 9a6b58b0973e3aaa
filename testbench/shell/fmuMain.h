#pragma once
// The bench's main window: the list of page groups, the site where the selected group is
// shown, and the result panel with the outcome of the last driver call and the operator
// password. It keeps every page's control values and its own state in the settings store.
//
// A group's pages are made when the group is first needed: shown, asked for (GroupPage), or
// one of its pages looked up by class. They get their saved values then; the saved values of a
// group never made stay in the store as they are.

#include "testbench/shell/untPageCatalogue.h"
#include "testbench/shell/untPages.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>
#include <vector>

class QActionGroup;
class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class TPasswordEdit;
class TfmTabbedPage;
class TfmTape;

class TfmMain : public QMainWindow, public TBaseForm {
    Q_OBJECT
public:
    // Builds the window with the groups and pages of Catalogue.
    explicit TfmMain(const std::vector<TPageGroup> &Catalogue = PageCatalogue(), QWidget *Parent = nullptr);
    ~TfmMain() override;

    // Shows a group page in the site area: the page left is written back, the page shown is
    // refreshed.
    void ShowPage(TPage *Form);
    TPage *VisiblePage() const { return FVisiblePage; }
    TPages *Pages() const { return FPages.get(); }
    // The group page of list line Index, with its pages made, or nullptr.
    TfmTabbedPage *GroupPage(int Index);
    int GroupCount() const { return static_cast<int>(FGroupPages.size()); }

    void UpdateCaption();
    void UpdateLanguage();
    // Opens (or brings forward) the tape viewer of the built-in virtual register.
    void ShowTape();
    TfmTape *Tape() const { return FTape; }

private:
    void FormCreate(const std::vector<TPageGroup> &Catalogue);
    void CreateControls();
    void CreateMenus();
    void CreatePages(const std::vector<TPageGroup> &Catalogue);
    TfmTabbedPage *AddTabbedPage(const QString &Name);
    TPage *AddTabItem(TfmTabbedPage *Group, TPageFactory Factory, const TPage *After);
    // Makes the pages of group Index when they are not made yet; each is initialized and gets
    // its saved values.
    void BuildGroup(int Index);
    void LoadParams();
    // Brings the window's size and place within the available part of its screen.
    void KeepOnScreen();
    void SaveParams();
    QString UniquePageName(const QString &BaseName) const;

    void PagesChanged(bool Value);
    void PasswordChanged(const QString &Text);
    void PasswordEdited(const QString &Text);
    void PasswordLeft();
    void ShowPasswordFromDriver();
    void ApplyRestoredPassword();
    void ShowPropertiesClick();
    void LanguageClick(const QString &Code);
    void GroupSelected(int Row);

    std::unique_ptr<TPages> FPages;
    std::vector<TfmTabbedPage *> FGroupPages;
    std::vector<std::vector<TPageFactory>> FUnbuiltPages;  // per group: its pages not made yet
    TPage *FVisiblePage = nullptr;
    QElapsedTimer FOperationTimer;
    bool FCreating = true;

    QListWidget *lbPages = nullptr;
    QWidget *pnlSite = nullptr;
    QLineEdit *edtTxData = nullptr;
    QLineEdit *edtRxData = nullptr;
    QLineEdit *edtResult = nullptr;
    QLineEdit *edtTime = nullptr;
    QLineEdit *edtOperator = nullptr;
    TPasswordEdit *edtPassword = nullptr;
    QPushButton *btnShowProperties = nullptr;
    QPushButton *btnClose = nullptr;
    QAction *actRussian = nullptr;
    QAction *actEnglish = nullptr;
    TfmTape *FTape = nullptr;
};
