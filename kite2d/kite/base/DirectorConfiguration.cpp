#include "kite/base/DirectorServices.h"

namespace kite2d {

// Defaults only: answer with the engine Configuration when it lands.
DirectorConfiguration& DirectorServices::configuration() {
    static DirectorConfiguration defaults;
    return defaults;
}

} // namespace kite2d
