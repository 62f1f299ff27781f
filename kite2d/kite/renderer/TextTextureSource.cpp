#include "kite/renderer/TextTextureSource.h"

namespace kite2d {

namespace {
TextTextureSource* s_source = nullptr;
} // namespace

void setTextTextureSource(TextTextureSource* source) { s_source = source; }

TextTextureSource& textTextureSource() {
    static TextTextureSource nullSource;
    return s_source != nullptr ? *s_source : nullSource;
}

} // namespace kite2d
