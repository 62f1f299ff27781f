/*
 * Keeps one faint sprite per page in _indexNodes and a separate marker sprite that is moved over
 * the current page's dot. reset fits the number of dots to the page count, rearrange spaces them
 * around the origin, and indicate copies a dot's position to the marker. Rearranging leaves the
 * marker where it was, so indicate has to follow a change of count, direction, gap or texture.
 * Colour, scale and image are remembered in fields, from which dots made later take their look.
 */
#include "kite/ui/PageViewIndicator.h"

#include "kite/2d/Sprite.h"
#include "kite/base/SpriteFromBase64.h"

#include <new>

namespace kite2d {
namespace ui {

namespace {

// 32 x 32 grey-and-alpha PNG: a white disc, anti-aliased by alpha.
const char kCircleImage[] =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAA70lEQVR42q2VvY3CQBBG364INiDkcoINCN2BW3A3tOAeSCmA"
    "FlwBLsEZAQ4tgUTwEaATYJk7s7NvI0s7z7N/M05MsKSipGDNCujpaGk4MEzM1XhE7XTRFBftFMfz3z+Dat30FzfVCp8EUUfN"
    "4fiaxzN8o5PmctJmLIhfhD8U8VUQZib/vpDwFNRKof4VxH92/vOJROGBLQtSWLAFpyVnAmlc+fFUyeEQqDwlFkpPYRIUTmdW"
    "BkHvJFMGeLAKelN87+lMgs7TmgStpzEJmgxXeWCf/P89g/k5ZykoGUqauahmKOsZGkuG1pbUXJ21vd8BCbOFoumNi0gAAAAA"
    "SUVORK5CYII=";

const char kCircleImageKey[] = "/__circleImage";

// Page dots are drawn at 0.3 of full opacity; the current one at full.
constexpr uint8_t kIndexNodeOpacity = 255 * 3 / 10;

} // namespace

PageViewIndicator* PageViewIndicator::create() {
    auto* indicator = new (std::nothrow) PageViewIndicator();
    if (indicator && indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    delete indicator;
    return nullptr;
}

PageViewIndicator::~PageViewIndicator() = default;

bool PageViewIndicator::init() {
    if (!ProtectedNode::init())
        return false;
    // The colour, scale, texture, reset and clear methods use the marker without a null check, so
    // init fails without it and create then deletes the object. It stays hidden until reset has
    // made a dot.
    _currentIndexNode = utils::createSpriteFromBase64Cached(kCircleImage, kCircleImageKey);
    if (_currentIndexNode == nullptr)
        return false;
    _currentIndexNode->setVisible(false);
    addProtectedChild(_currentIndexNode, 1);
    return true;
}

void PageViewIndicator::setDirection(ScrollView::Direction direction) {
    _direction = direction;
    rearrange();
}

void PageViewIndicator::reset(ptrdiff_t count) {
    while (_indexNodes.size() < count) {
        // increaseNumberOfPages reports a failed image only by leaving the list unchanged; without
        // comparing sizes this loop would not end.
        const ptrdiff_t before = _indexNodes.size();
        increaseNumberOfPages();
        if (_indexNodes.size() == before)
            break; // the dot image could not be made: show fewer dots
    }
    // A count of zero or less empties the list. Going from 5 to 3 drops the two front dots, and
    // rearrange moves the other three to the places of pages 0 to 2.
    while (_indexNodes.size() > count && !_indexNodes.empty())
        decreaseNumberOfPages();
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::indicate(ptrdiff_t index) {
    if (index < 0 || index >= _indexNodes.size())
        return;
    _currentIndexNode->setPosition(_indexNodes.at(index)->getPosition());
}

void PageViewIndicator::clear() {
    for (Sprite* node : _indexNodes)
        removeProtectedChild(node, true);
    _indexNodes.clear();
    _currentIndexNode->setVisible(false);
}

void PageViewIndicator::increaseNumberOfPages() {
    Sprite* node = nullptr;
    if (_useDefaultTexture)
        node = utils::createSpriteFromBase64(kCircleImage);
    else if (_indexNodesTexType == Widget::TextureResType::PLIST)
        node = Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
    else
        node = Sprite::create(_indexNodesTextureFile);
    if (node == nullptr)
        return;
    node->setColor(_indexNodesColor);
    node->setScale(_indexNodesScale);
    node->setOpacity(kIndexNodeOpacity);
    addProtectedChild(node);
    _indexNodes.pushBack(node);
}

void PageViewIndicator::decreaseNumberOfPages() {
    if (_indexNodes.empty())
        return;
    Sprite* first = _indexNodes.front();
    removeProtectedChild(first, true);
    _indexNodes.erase(0);
}

void PageViewIndicator::rearrange() {
    if (_indexNodes.empty())
        return;
    const bool horizontal = _direction == ScrollView::Direction::HORIZONTAL;
    const Size& first = _indexNodes.front()->getContentSize();
    const float size = horizontal ? first.width : first.height;
    const float count = static_cast<float>(_indexNodes.size());
    // Gaps lie between dots, hence count - 1. Three dots 32 wide with a gap of 23 take 96 + 46 =
    // 142, so the first centre is at -71 + 16 = -55 and the others at 0 and 55.
    const float total = size * count + _spaceBetweenIndexNodes * (count - 1.0f);
    float along = -total / 2.0f + size / 2.0f;
    for (Sprite* node : _indexNodes) {
        const Size& own = node->getContentSize();
        // y grows upwards, so a column negates the offset to put page 0 at the top.
        if (horizontal)
            node->setPosition(Vec2(along, own.height / 2.0f));
        else
            node->setPosition(Vec2(own.width / 2.0f, -along));
        along += size + _spaceBetweenIndexNodes;
    }
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space) {
    if (_spaceBetweenIndexNodes == space)
        return;
    _spaceBetweenIndexNodes = space;
    rearrange();
}

void PageViewIndicator::setSelectedIndexColor(const Color3B& color) { _currentIndexNode->setColor(color); }

const Color3B& PageViewIndicator::getSelectedIndexColor() const { return _currentIndexNode->getColor(); }

void PageViewIndicator::setIndexNodesColor(const Color3B& color) {
    _indexNodesColor = color;
    for (Sprite* node : _indexNodes)
        node->setColor(color);
}

void PageViewIndicator::setIndexNodesScale(float scale) {
    if (_indexNodesScale == scale)
        return;
    _indexNodesScale = scale;
    _currentIndexNode->setScale(scale);
    for (Sprite* node : _indexNodes)
        node->setScale(scale);
    rearrange();
}

void PageViewIndicator::setIndexNodesTexture(const std::string& name, Widget::TextureResType type) {
    // The source is stored as well as applied, because increaseNumberOfPages reads it for later
    // dots. rearrange follows since the new image may have another size.
    _useDefaultTexture = false;
    _indexNodesTextureFile = name;
    _indexNodesTexType = type;
    if (type == Widget::TextureResType::PLIST) {
        _currentIndexNode->setSpriteFrame(name);
        for (Sprite* node : _indexNodes)
            node->setSpriteFrame(name);
    } else {
        _currentIndexNode->setTexture(name);
        for (Sprite* node : _indexNodes)
            node->setTexture(name);
    }
    rearrange();
}

} // namespace ui
} // namespace kite2d
