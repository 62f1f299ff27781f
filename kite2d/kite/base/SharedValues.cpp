/*
 * Holds the single definition behind the header's extern string declaration.
 */
#include "kite/base/SharedValues.h"

namespace kite2d {

const std::string STD_STRING_EMPTY;

} // namespace kite2d
