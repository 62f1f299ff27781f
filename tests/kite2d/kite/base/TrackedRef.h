#pragma once
// A Ref that records its destruction by id (and may run an action from its
// destructor), for tests of reference counting and of containers of Refs.

#include "kite/base/Ref.h"

#include <functional>
#include <vector>

namespace kitetest {

class TrackedRef : public kite2d::Ref {
public:
    explicit TrackedRef(int id, std::function<void()> onDestroy = {}) : _id(id), _onDestroy(std::move(onDestroy)) {}
    ~TrackedRef() override {
        log().push_back(_id);
        if (_onDestroy)
            _onDestroy();
    }
    int id() const { return _id; }

    static std::vector<int>& log() {
        static std::vector<int> destroyedIds;
        return destroyedIds;
    }
    static std::vector<int> destroyed() { return log(); }
    static void resetLog() { log().clear(); }

private:
    int _id;
    std::function<void()> _onDestroy;
};

} // namespace kitetest
