#pragma once
// Runs part of a test in a child process, for code that may hang (a FIFO
// opened for reading) or must run as another user.

#include <functional>
#include <string>

namespace vltest {

// Runs `body` in a forked child (as nobody, uid 65534, when `asNobody`)
// and answers what it returned, or "(no answer within 10 s)" when it did not
// end in time (the child is then killed), or "(child ended with <status>)".
std::string RunInChild(bool asNobody, const std::function<std::string()>& body);

} // namespace vltest
