/*
 * Keeps animations by name and fills itself from property lists. Loading a file goes from
 * addAnimationsWithFile to addAnimationsWithDictionary, which first loads the listed sprite sheets
 * and then hands the animations to the parser for their format. The parsers look sprite frames up
 * by name in the shared SpriteFrameCache, so the sheets have to be there before parsing starts.
 * Each finished animation is stored through addAnimation.
 */
#include "kite/2d/AnimationCache.h"

#include "kite/2d/Animation.h"
#include "kite/2d/SpriteFrameCache.h"
#include "kite/base/Log.h"
#include "kite/platform/FileUtils.h"

#include <new>

namespace kite2d {

namespace {

// Holds the one reference that destroyInstance gives up.
AnimationCache* s_instance = nullptr;

// The pointer leads into the map itself, so it must not be used after the map is changed or
// destroyed.
const Value* find(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// A missing key and a value of another type both give null, so callers cannot tell the two apart
// and log neither.
const ValueMap* findMap(const ValueMap& map, const char* key) {
    const Value* value = find(map, key);
    return value != nullptr && value->getType() == Value::Type::MAP ? &value->asValueMap() : nullptr;
}

const ValueVector* findVector(const ValueMap& map, const char* key) {
    const Value* value = find(map, key);
    return value != nullptr && value->getType() == Value::Type::VECTOR ? &value->asValueVector() : nullptr;
}

// A missing key reads as 0, so an animation without its delay key gets a duration of 0.
float floatAt(const ValueMap& map, const char* key) {
    const Value* value = find(map, key);
    return value != nullptr ? value->asFloat() : 0.0f;
}

} // namespace

AnimationCache* AnimationCache::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) AnimationCache();
        if (s_instance != nullptr)
            s_instance->init();
    }
    return s_instance;
}

void AnimationCache::destroyInstance() {
    if (s_instance == nullptr)
        return;
    AnimationCache* instance = s_instance;
    // Cleared before the release, so a getInstance call made during the destruction creates a new
    // cache and does not return the dying one.
    s_instance = nullptr;
    instance->release();
}

bool AnimationCache::init() { return true; }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) {
    if (name.empty())
        return;
    _animations.erase(name);
}

// Hands out the stored object itself, not a copy: changes made to it are seen by everyone who asks
// for the name.
Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    if (plist.empty()) {
        log("%s error:file name is empty!", "addAnimationsWithFile");
        return;
    }
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    // There is no return after the log line: an empty dictionary has no "animations", so the next
    // call ends at once.
    if (dictionary.empty())
        log("AnimationCache::addAnimationsWithFile error:%s not exist!", plist.c_str());
    addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
    const Value* animationsValue = find(dictionary, "animations");
    if (animationsValue == nullptr)
        return;
    if (animationsValue->getType() != Value::Type::MAP) {
        log("AnimationCache: \"animations\" of %s is not a dictionary", plist.c_str());
        return;
    }
    const ValueMap& animations = animationsValue->asValueMap();

    // Stays 1 when the file has no "properties".
    int format = 1;
    if (const Value* properties = find(dictionary, "properties")) {
        if (properties->getType() != Value::Type::MAP) {
            log("AnimationCache: \"properties\" of %s is not a dictionary", plist.c_str());
            return;
        }
        const ValueMap& props = properties->asValueMap();
        const Value* formatValue = find(props, "format");
        format = formatValue != nullptr ? formatValue->asInt() : 1; // no "format": as without "properties"
        // Done before the format is checked, so the sheets of a file with an unsupported format
        // are still added to the frame cache.
        if (const ValueVector* sheets = findVector(props, "spritesheets")) {
            FileUtils* files = FileUtils::getInstance();
            for (const Value& sheet : *sheets)
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                    files->fullPathFromRelativeFile(sheet.asString(), plist));
        }
    }
    switch (format) {
    case 1: parseVersion1(animations); break;
    case 2: parseVersion2(animations); break;
    default: log("AnimationCache: animation format %d of %s is not supported", format, plist.c_str()); break;
    }
}

// Each frame lasts one unit and "delay" is the length of a unit. With frames "a" and "b", a delay
// of 0.2 and only "b" in the frame cache, the result has one entry and lasts 0.2 seconds, not 0.4.
void AnimationCache::parseVersion1(const ValueMap& animations) {
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    for (const auto& item : animations) {
        if (item.second.getType() != Value::Type::MAP) {
            log("AnimationCache: animation '%s' is not a dictionary", item.first.c_str());
            continue;
        }
        const ValueMap& animation = item.second.asValueMap();
        const ValueVector* frameNames = findVector(animation, "frames");
        if (frameNames == nullptr || frameNames->empty())
            continue;
        // The size is only room set aside; frames that are not cached leave the list shorter.
        Vector<AnimationFrame*> frames(static_cast<ptrdiff_t>(frameNames->size()));
        for (const Value& name : *frameNames) {
            SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(name.asString());
            if (spriteFrame == nullptr)
                continue;
            if (AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMapNull))
                frames.pushBack(frame);
        }
        if (frames.empty())
            continue;
        if (Animation* made = Animation::create(frames, floatAt(animation, "delay"), 1))
            addAnimation(made, item.first);
    }
}

// Here each frame has its own number of units: with a "delayPerUnit" of 0.1, frames of 1 and 3
// units last 0.1 and 0.3 seconds.
void AnimationCache::parseVersion2(const ValueMap& animations) {
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    for (const auto& item : animations) {
        if (item.second.getType() != Value::Type::MAP) {
            log("AnimationCache: animation '%s' is not a dictionary", item.first.c_str());
            continue;
        }
        const ValueMap& animation = item.second.asValueMap();
        const Value* loops = find(animation, "loops");
        const Value* restore = find(animation, "restoreOriginalFrame");
        const ValueVector* frameEntries = findVector(animation, "frames");
        if (frameEntries == nullptr || frameEntries->empty())
            continue;

        Vector<AnimationFrame*> frames(static_cast<ptrdiff_t>(frameEntries->size()));
        for (const Value& entryValue : *frameEntries) {
            if (entryValue.getType() != Value::Type::MAP) {
                log("AnimationCache: a frame of animation '%s' is not a dictionary", item.first.c_str());
                continue;
            }
            const ValueMap& entry = entryValue.asValueMap();
            const Value* name = find(entry, "spriteframe");
            SpriteFrame* spriteFrame = name != nullptr ? frameCache->getSpriteFrameByName(name->asString()) : nullptr;
            if (spriteFrame == nullptr)
                continue;
            // An absent notification, or one that is not a dictionary, gives the frame empty user
            // info.
            const ValueMap* notification = findMap(entry, "notification");
            if (AnimationFrame* frame = AnimationFrame::create(spriteFrame, floatAt(entry, "delayUnits"),
                                                               notification != nullptr ? *notification : ValueMapNull))
                frames.pushBack(frame);
        }

        // A negative count wraps in the conversion: -1 becomes the largest unsigned int.
        const unsigned int loopCount = loops != nullptr ? static_cast<unsigned int>(loops->asInt()) : 1u;
        Animation* made = Animation::create(frames, floatAt(animation, "delayPerUnit"), loopCount);
        if (made == nullptr)
            continue;
        // Set after creation because create takes no such argument; when the key is absent the
        // flag is false.
        made->setRestoreOriginalFrame(restore != nullptr && restore->asBool());
        addAnimation(made, item.first);
    }
}

} // namespace kite2d
