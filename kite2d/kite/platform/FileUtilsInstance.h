#pragma once
// Internal to FileUtils: the lock around making and deleting the process-wide
// instance. getInstance's fast path reads the atomic pointer without it. An
// asynchronous operation holds it while it runs against the instance on its
// worker, so destroyInstance and setDelegate wait for that operation instead
// of deleting the object under it. Recursive, because the operation itself
// calls getInstance (which may make a fresh instance under the lock).

#include <mutex>

namespace kite2d {

struct FileUtilsInstance {
    static std::recursive_mutex& lock();
};

} // namespace kite2d
