#pragma once
// "Выберите тип работы" for the client: a legal entity or an individual entrepreneur.

#include "wizard/frame/ParamPage.h"

class QListWidget;

namespace wizard {

class TfmSelectClientType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectClientType(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QListWidget *lbClientType = nullptr;
};

} // namespace wizard
