/*
 * Keeps the installed reader in one file-local pointer and falls back to the parser's reader while
 * it is null.
 */
#include "kite/renderer/NinePatchCapInsetReader.h"

#include "kite/base/NinePatchImageParser.h"

namespace kite2d {

namespace {
NinePatchCapInsetReader* s_reader = nullptr;
} // namespace

void setNinePatchCapInsetReader(NinePatchCapInsetReader* reader) { s_reader = reader; }

NinePatchCapInsetReader& ninePatchCapInsetReader() {
    return s_reader != nullptr ? *s_reader : ninePatchImageParserReader();
}

} // namespace kite2d
