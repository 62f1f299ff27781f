#include "kite/renderer/NinePatchCapInsetReader.h"

namespace kite2d {

namespace {
NinePatchCapInsetReader* s_reader = nullptr;
} // namespace

void setNinePatchCapInsetReader(NinePatchCapInsetReader* reader) { s_reader = reader; }

NinePatchCapInsetReader& ninePatchCapInsetReader() {
    static NinePatchCapInsetReader nullReader;
    return s_reader != nullptr ? *s_reader : nullReader;
}

} // namespace kite2d
