#include "kite/base/BraceNotation.h"

#include "kite/base/NumericUtils.h"

namespace kite2d {

namespace {

// The pair rule: the first {...} of `text`, holding no other brace, split at
// its one ',' into two non-empty pieces.
bool splitPair(const std::string& text, double* first, double* second) {
    if (text.empty())
        return false;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    const std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos)
        return false;
    const size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos)
        return false;
    const std::string a = inner.substr(0, comma);
    const std::string b = inner.substr(comma + 1);
    if (a.empty() || b.empty())
        return false;
    *first = utils::atof(a.c_str());
    *second = utils::atof(b.c_str());
    return true;
}

} // namespace

Vec2 PointFromString(const std::string& text) {
    double x = 0, y = 0;
    if (!splitPair(text, &x, &y))
        return Vec2::ZERO;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

Size SizeFromString(const std::string& text) {
    double width = 0, height = 0;
    if (!splitPair(text, &width, &height))
        return Size::ZERO;
    return Size(static_cast<float>(width), static_cast<float>(height));
}

Rect RectFromString(const std::string& text) {
    if (text.empty())
        return Rect::ZERO;
    // The outer pair: the first '{' to the third '}'.
    const size_t open = text.find('{');
    size_t close = text.find('}');
    for (int more = 0; more < 2 && close != std::string::npos; ++more)
        close = text.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return Rect::ZERO;
    const std::string content = text.substr(open + 1, close - open - 1);

    // The point part ends at the first ',' after its closing brace.
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return Rect::ZERO;
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos)
        return Rect::ZERO;
    double x = 0, y = 0, width = 0, height = 0;
    if (!splitPair(content.substr(0, comma), &x, &y) || !splitPair(content.substr(comma + 1), &width, &height))
        return Rect::ZERO;
    return Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

} // namespace kite2d
