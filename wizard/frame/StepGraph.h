#pragma once
// The wizard's step graph: for each page class, which page class "Далее >" leads to, as a table
// of edges. A page's Next does its own work and then asks the graph for its successor.

#include <QString>
#include <optional>

namespace wizard {

// What the graph's conditions look at.
struct TStepContext {
    int Item = -1;             // the item chosen on the page's list; -1 when it has none
    bool X5Mode = false;
    bool OFDSettingMode = false;
};

// The page class that follows Page in the given context, or nothing when the graph has no
// edge for it (the page then leaves NextPageClass as it was).
std::optional<QString> NextPageClassFor(const QString &Page, const TStepContext &Context);

} // namespace wizard
