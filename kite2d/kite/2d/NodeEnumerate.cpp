// Searching children by name patterns.
#include "kite/2d/Node.h"

#include "kite/base/Log.h"

#include <regex>

namespace kite2d {

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const {
    const size_t length = name.size();
    if (length <= 2) {
        doEnumerate(name, callback);
        return;
    }
    size_t start = 0;
    size_t end = length;
    bool recursive = false;
    if (name[0] == '/' && name[1] == '/') {
        recursive = true;
        start = 2;
    }
    bool fromParent = false;
    if (length >= 4 && name.compare(length - 3, 3, "/..") == 0) {
        fromParent = true;
        end = length - 3;
    }
    // "//.." drops overlapping prefix and suffix: nothing is left.
    std::string pattern = end > start ? name.substr(start, end - start) : std::string();
    if (fromParent)
        pattern.insert(0, "[[:alnum:]]+/");

    if (recursive)
        doEnumerateRecursive(this, pattern, callback);
    else
        doEnumerate(pattern, callback);
}

bool Node::doEnumerate(std::string pattern, const std::function<bool(Node*)>& callback) const {
    std::string rest;
    bool passOn = false;
    const size_t slash = pattern.find('/');
    if (slash != std::string::npos) {
        rest = pattern.substr(slash + 1);
        pattern.resize(slash);
        passOn = true;
    }

    // Built once for all children (with the first child, so a pattern is
    // only compiled where there is something to match).
    std::regex segment;
    bool compiled = false;
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child == nullptr)
            continue;
        bool matches = false;
        try {
            if (!compiled) {
                segment.assign(pattern, std::regex_constants::ECMAScript);
                compiled = true;
            }
            matches = std::regex_match(child->_name, segment);
        } catch (const std::regex_error& error) {
            // A pattern the regex library refuses (or gives up on) ends the
            // search: the caller's pattern is wrong for every child alike.
            log("Node::enumerateChildren: bad name pattern \"%s\" (%s)", pattern.c_str(), error.what());
            return true;
        }
        if (!matches)
            continue;
        if (passOn) {
            if (child->doEnumerate(rest, callback))
                return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

bool Node::doEnumerateRecursive(const Node* node, const std::string& pattern,
                                const std::function<bool(Node*)>& callback) {
    if (node->doEnumerate(pattern, callback))
        return true;
    for (size_t i = 0; i < node->_children.size(); ++i) {
        const Node* child = node->_children[i];
        if (child && doEnumerateRecursive(child, pattern, callback))
            return true;
    }
    return false;
}

} // namespace kite2d
