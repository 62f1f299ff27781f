#include "kite/base/BlendFunc.h"

namespace kite2d {

namespace {
// GL enum values, written out so this file needs no GL header.
constexpr std::uint32_t GL_ZERO_VALUE = 0;
constexpr std::uint32_t GL_ONE_VALUE = 1;
constexpr std::uint32_t GL_SRC_ALPHA_VALUE = 0x0302;
constexpr std::uint32_t GL_ONE_MINUS_SRC_ALPHA_VALUE = 0x0303;
} // namespace

const BlendFunc BlendFunc::DISABLE = {GL_ONE_VALUE, GL_ZERO_VALUE};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE_VALUE, GL_ONE_MINUS_SRC_ALPHA_VALUE};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA_VALUE, GL_ONE_MINUS_SRC_ALPHA_VALUE};
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA_VALUE, GL_ONE_VALUE};

} // namespace kite2d
