#include "driver/catalogue/Catalogue.h"
#include "driver/transports/InProcessTransport.h"
#include "driver/transports/Transport.h"

namespace zelmar {

std::unique_ptr<Transport> makeTransport(const ConnectionSettings &settings)
{
    switch (settings.connectionType) {
    case kConnectionBuiltIn:
        return std::make_unique<InProcessTransport>(settings.stateFile);
    default:
        return nullptr;
    }
}

} // namespace zelmar
