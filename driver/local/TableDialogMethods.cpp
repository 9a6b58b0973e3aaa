// The local method that opens the driver's table editor.
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/ui/TablesDialog.h"

namespace zelmar {
namespace {

int showTablesDlg(TZelmar &d) { return ShowTablesDialog(d); }

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::ShowTablesDlg, &showTablesDlg, true},
};

} // namespace

LocalMethodTable tablesDialogLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
