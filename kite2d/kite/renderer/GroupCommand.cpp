/*
 * Hands out render queue ids and takes them back through a manager that each group retains, so a
 * returned id is reused before a new queue is made. A group takes its id on construction and
 * returns it on destruction.
 */
#include "kite/renderer/GroupCommand.h"

#include "kite/base/Director.h"
#include "kite/renderer/Renderer.h"

namespace kite2d {

int GroupCommandManager::acquireGroupID() {
    if (!_unusedIDs.empty()) {
        const int id = _unusedIDs.back();
        _unusedIDs.pop_back();
        return id;
    }
    return _renderer ? _renderer->createRenderQueue() : -1;
}

void GroupCommandManager::freeGroupID(int groupID) {
    if (groupID >= 0)
        _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand() {
    _type = Type::GROUP_COMMAND;
    Director* director = Director::getInstance();
    Renderer* renderer = director ? director->getRenderer() : nullptr;
    if (renderer) {
        _manager = renderer->getGroupCommandManager();
        _manager->retain();
        _renderQueueID = _manager->acquireGroupID();
    }
}

GroupCommand::~GroupCommand() {
    if (_manager) {
        // The id goes back before the release, which may destroy the manager.
        _manager->freeGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    if (_manager) {
        // The freed id lands at the back of the list and is taken straight off again.
        _manager->freeGroupID(_renderQueueID);
        _renderQueueID = _manager->acquireGroupID();
    }
}

} // namespace kite2d
