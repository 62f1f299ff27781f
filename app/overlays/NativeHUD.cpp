/*
 * Builds the background and label nodes in Setup and redraws them from UpdateDisplay, which counts
 * the items and hands over to ShowOneValue or ShowTwoValues. Those place the labels when the
 * layout state is not yet their own, then let UpdateHUDItem compare each item with the value it
 * last drew. Entering a layout calls ForceRedraw, because the remembered values describe the
 * labels as they were before. Nodes held in members carry a retain of their own, so taking them
 * off a parent does not destroy them; ReleaseNode and ClearImages give it back.
 */
#include "app/overlays/NativeHUD.h"

#include "app/overlays/HUDText.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"

using namespace kite2d;

namespace {

const char kPlaceholderOneValue[] = "03:00";
const char kPlaceholderOneTitle[] = "Time Left";
const char kPlaceholderTwoValue[] = "7";
const char kPlaceholderTwoTitle[] = "Thugs";
constexpr float kValueFontSize = 48;
constexpr float kTitleFontSize = 32;
constexpr float kLabelHeight = 90;
constexpr int kImageZOrder = 10;

// Heights as fractions from the background's bottom, passed to ConfigureHUDElement. A value
// without a title sits at mid height instead.
constexpr float kTitleY = 0.275f;
constexpr float kValueY = 0.65f;
constexpr float kValueAloneY = 0.5f;

// Takes the pointer by reference and nulls it, so a Reset that follows another one finds nothing
// left to release.
template <class T> void ReleaseNode(T*& node) {
    if (node) {
        node->release();
        node = nullptr;
    }
}

// A server value that is negative as a signed number reads as 0.
uint32_t NotNegative(uint32_t v) { return static_cast<int32_t>(v) < 0 ? 0 : v; }

} // namespace

NativeHUD::NativeHUD(const HUDSpacing& spacing, const std::string& name, const std::string& backgroundImage)
    : m_spacing(spacing), m_name(name), m_backgroundImage(backgroundImage) {
    // Held from here to the destructor: Reset empties the root but keeps it, so a later Setup can
    // fill it again.
    m_root = Node::create((name + "HUDBase").c_str());
    if (m_root)
        m_root->retain();
}

NativeHUD::~NativeHUD() {
    // Runs before the root is released, as Reset still detaches the root's children and sets its
    // visibility.
    Reset();
    ReleaseNode(m_root);
}

Sprite* NativeHUD::CreateHUDBackground() { return Sprite::create(m_backgroundImage); }

Label* NativeHUD::CreateLabel(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions) {
    return Label::createWithTTF(text, fontFile, fontSize, dimensions, TextHAlignment::CENTER, TextVAlignment::CENTER);
}

void NativeHUD::Setup(const Size& size) {
    if (m_root == nullptr)
        return;
    // An existing background marks Setup as done: `size` is ignored and the labels stay. State 0
    // makes the next update with items enter its layout again, which also clears the values still
    // remembered.
    if (m_background) {
        if (m_layoutState != kHidden) {
            m_root->setVisible(false);
            m_layoutState = kHidden;
        }
        ClearImages();
        return;
    }
    m_background = CreateHUDBackground();
    if (m_background == nullptr) {
        QVLogLine(ERROR,
                  "Cannot find HUD background '%s'. Reinstall? Falling back to default dimensions on an empty node",
                  m_backgroundImage.c_str());
        return;
    }
    m_background->retain();
    m_background->setName(m_name + "_HudBackground");
    m_background->setScale(GetUIReferenceScale());
    m_root->addChild(m_background);
    // Called once m_background is set and attached, because PositionBackground moves the
    // background only when there is one.
    RecalculatePosition(size);
    m_layoutState = kHidden;

    // The scaled background's width is cut to whole units, and so is each label width: at 401 a
    // category width of 0.25 gives 100.25, cut to 100. These are starting sizes;
    // ConfigureHUDElement replaces them when a label is laid out.
    const int w = static_cast<int>(utils::getCascadeBoundingBox(m_background).size.width);
    const Size oneSize(static_cast<float>(static_cast<int>(m_spacing.categoryOneWidth * static_cast<float>(w))),
                       kLabelHeight);
    const Size twoSize(static_cast<float>(static_cast<int>(m_spacing.categoryTwoWidth * static_cast<float>(w))),
                       kLabelHeight);
    // One row per label. `label` points at the member itself, so the loop below can fill it and
    // the failure path can null it again.
    struct Made {
        Label** label;
        const char* text;
        std::string font;
        float fontSize;
        Size dimensions;
        const char* suffix;
    };
    const Made labels[] = {
        {&m_categoryOneValue, kPlaceholderOneValue, GetValueFontName(), kValueFontSize, oneSize,
         "_HudCategoryOneValue"},
        {&m_categoryOneTitle, kPlaceholderOneTitle, GetLabelFontName(), kTitleFontSize, oneSize,
         "_HudCategoryOneLabel"},
        {&m_categoryTwoValue, kPlaceholderTwoValue, GetValueFontName(), kValueFontSize, twoSize,
         "_HudCategoryTwoValue"},
        {&m_categoryTwoTitle, kPlaceholderTwoTitle, GetLabelFontName(), kTitleFontSize, twoSize,
         "_HudCategoryTwoLabel"},
    };
    bool all = true;
    for (const Made& made : labels) {
        *made.label = CreateLabel(made.text, made.font, made.fontSize, made.dimensions);
        if (*made.label == nullptr) {
            all = false;
            continue;
        }
        (*made.label)->setName(m_name + made.suffix);
        (*made.label)->retain();
    }
    // All or nothing: one label that fails releases the other three too. HaveLabels then stops
    // both layouts, while UpdateDisplay can still show the bare background.
    if (!all) {
        QVLogLine(ERROR, "Cannot create HUD labels - probable missing font files. Reinstall");
        for (const Made& made : labels)
            ReleaseNode(*made.label);
    }
}

void NativeHUD::PositionBackground(const Vec2& anchor, const Vec2& position) {
    if (m_root == nullptr)
        return;
    m_root->setAnchorPoint(anchor);
    m_root->setPosition(position);
    // The background shares the root's anchor and sits at its origin, so the labels, also children
    // of the root, are placed relative to the background's anchored corner.
    if (m_background) {
        m_background->setAnchorPoint(anchor);
        m_background->setPosition(Vec2::ZERO);
    }
}

void NativeHUD::ConfigureHUDElement(Label* label, float x, float y, float width) {
    if (m_background == nullptr || label == nullptr)
        return;
    // With wrapping off, a long text stays on one line and shrinks to fit the box set below.
    label->setOverflow(Label::Overflow::SHRINK);
    label->enableWrap(false);
    label->setColor(GetTextColour());
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    const Size b = utils::getCascadeBoundingBox(m_background).size;
    label->setDimensions(width * b.width, 0.45f * b.height);
    // Offsets start at the background's anchor, taken to be a top corner: x runs right from a left
    // anchor and left from any other, y runs down. On a background of 200 by 100, x 0.25 and y
    // 0.65 give (50, -35) for the left anchor and (-150, -35) for the right one.
    if (m_background->getAnchorPoint().x < 0.5f)
        label->setPosition(x * b.width, -(1 - y) * b.height);
    else
        label->setPosition(-(1 - x) * b.width, -(1 - y) * b.height);
}

bool NativeHUD::HaveLabels(bool both) const {
    if (m_categoryOneValue == nullptr || m_categoryOneTitle == nullptr)
        return false;
    return !both || (m_categoryTwoValue != nullptr && m_categoryTwoTitle != nullptr);
}

// Passes false for cleanup because the labels are reused at once. They must come off first, since
// a node that still has a parent cannot be added again.
void NativeHUD::DetachLabels() {
    for (Label* label : {m_categoryOneValue, m_categoryOneTitle, m_categoryTwoValue, m_categoryTwoTitle})
        if (label && label->getParent())
            label->removeFromParentAndCleanup(false);
}

void NativeHUD::UpdateDisplay(CQVDataDisplay& display) {
    // Setup makes a background only after finding a root, so this one test also covers the uses of
    // m_root below.
    if (m_background == nullptr)
        return;
    const int n = display.GetDataDisplayCount(HUDPlayerIndex(m_hudPlayer));
    if (n >= 1) {
        // State 1 belongs to neither layout, so a HUD that was hidden is laid out afresh and its
        // titles are read again, even when the item count is the same as before.
        if (m_layoutState == kHidden) {
            m_root->setVisible(true);
            m_layoutState = kShownWithoutLayout;
        }
        // Items past the second are not drawn: a count of 3 is shown like 2.
        if (n == 1)
            ShowOneValue(display);
        else
            ShowTwoValues(display);
    } else if (m_layoutState != kHidden) {
        m_root->setVisible(false);
        m_layoutState = kHidden;
    }
}

void NativeHUD::ShowOneValue(CQVDataDisplay& display) {
    if (!HaveLabels(false))
        return;
    // Titles are read on entering the layout, not on each frame.
    if (m_layoutState != kOneValue) {
        DetachLabels();
        const std::string title =
            HUDSafeText(display.GetDataDisplayItemTitle(HUDPlayerIndex(m_hudPlayer), HUDItemIndex(0)));
        m_categoryOneTitle->setString(title);
        // Centre and width of the space between the margins: with 0.1 on the left and 0.3 on the
        // right, x is 0.4 and width 0.6, so the label spans 0.1 to 0.7.
        const float x = (1 - m_spacing.rightMargin + m_spacing.leftMargin) / 2;
        const float width = 1 - (m_spacing.leftMargin + m_spacing.rightMargin);
        if (!title.empty()) {
            ConfigureHUDElement(m_categoryOneTitle, x, kTitleY, width);
            ConfigureHUDElement(m_categoryOneValue, x, kValueY, width);
        } else {
            ConfigureHUDElement(m_categoryOneValue, x, kValueAloneY, width);
        }
        m_root->addChild(m_categoryOneValue);
        if (!title.empty())
            m_root->addChild(m_categoryOneTitle);
        m_layoutState = kOneValue;
        // Without this, a value equal to the remembered one would return early in UpdateHUDItem
        // and leave the label with a placeholder or an older text.
        ForceRedraw();
    }
    UpdateHUDItem(display, 0, m_categoryOneValue);
}

void NativeHUD::ShowTwoValues(CQVDataDisplay& display) {
    if (!HaveLabels(true))
        return;
    if (m_layoutState != kTwoValues) {
        DetachLabels();
        const HUDPlayerIndex player(m_hudPlayer);
        const std::string titleOne = HUDSafeText(display.GetDataDisplayItemTitle(player, HUDItemIndex(0)));
        const std::string titleTwo = HUDSafeText(display.GetDataDisplayItemTitle(player, HUDItemIndex(1)));
        m_categoryOneTitle->setString(titleOne);
        m_categoryTwoTitle->setString(titleTwo);
        struct Category {
            Label* value;
            Label* title;
            const std::string& titleText;
            float x;
            float width;
        };
        // Each centre is measured from its own side. A left margin of 0.05 and a width of 0.4 put
        // the first at 0.25; a right margin of 0.1 and a width of 0.3 put the second at 0.75.
        const Category categories[] = {
            {m_categoryOneValue, m_categoryOneTitle, titleOne, m_spacing.leftMargin + m_spacing.categoryOneWidth / 2,
             m_spacing.categoryOneWidth},
            {m_categoryTwoValue, m_categoryTwoTitle, titleTwo,
             1 - (m_spacing.rightMargin + m_spacing.categoryTwoWidth / 2), m_spacing.categoryTwoWidth},
        };
        for (const Category& c : categories) {
            if (!c.titleText.empty()) {
                ConfigureHUDElement(c.title, c.x, kTitleY, c.width);
                ConfigureHUDElement(c.value, c.x, kValueY, c.width);
            } else {
                ConfigureHUDElement(c.value, c.x, kValueAloneY, c.width);
            }
        }
        for (const Category& c : categories) {
            m_root->addChild(c.value);
            if (!c.titleText.empty())
                m_root->addChild(c.title);
        }
        m_layoutState = kTwoValues;
        ForceRedraw();
    }
    UpdateHUDItem(display, 0, m_categoryOneValue);
    UpdateHUDItem(display, 1, m_categoryTwoValue);
}

bool NativeHUD::SetText(Label* label, const std::string& text) {
    if (label->getString() == text)
        return false;
    label->setString(text);
    return true;
}

// Each kind fetches its value, returns if it equals the remembered one, and otherwise draws and
// remembers it. The erasures at the top leave an item with an entry in at most one of the four
// maps.
void NativeHUD::UpdateHUDItem(CQVDataDisplay& display, int item, Label* label) {
    if (m_background == nullptr || label == nullptr)
        return;
    const HUDPlayerIndex player(m_hudPlayer);
    const HUDItemIndex index(item);
    const int type = display.GetDataDisplayItemType(player, index);
    // An item that changed its kind (the tournament rank goes from a number
    // to an empty text) is compared only with what it last showed as that
    // kind: the values of its other kinds are forgotten.
    const bool time = type == QV_DATA_DISPLAY_TIME_UP || type == QV_DATA_DISPLAY_TIME_DOWN;
    if (!time)
        m_lastTimes.erase(item);
    if (type != QV_DATA_DISPLAY_INT)
        m_lastInts.erase(item);
    // A picture is a child of the value label and would stay on show with the new text, so it
    // comes off before the entry naming it is erased.
    if (type != QV_DATA_DISPLAY_IMAGE) {
        const auto shown = m_lastImages.find(item);
        if (shown != m_lastImages.end()) {
            if (Sprite* image = GetImage(static_cast<int>(shown->second))) {
                image->setVisible(false);
                if (image->getParent() == label)
                    label->removeChild(image, true);
            }
            m_lastImages.erase(shown);
        }
    }
    if (time || type == QV_DATA_DISPLAY_INT || type == QV_DATA_DISPLAY_IMAGE)
        m_lastStrings.erase(item);
    if (time) {
        const int t = static_cast<int>(NotNegative(display.GetDataDisplayItemAsTime(player, index)));
        // From 1999 ms down to 1750 the quotient is 7 and nothing is redrawn; 1749 gives 6. Going
        // from 200 to 0 stays in quarter 0 but still passes, as the last time was not 0.
        const auto last = m_lastTimes.find(item);
        // Whole quarter seconds decide, except that reaching 0 always shows.
        if (last != m_lastTimes.end() && t / 250 == last->second / 250 && (t > 0 || last->second == 0))
            return;
        const std::string text =
            CQVDataDisplay::TimeAsString(static_cast<unsigned>(t), type == QV_DATA_DISPLAY_TIME_DOWN);
        // Several quarters can give the same text, so the label is compared too. The time is
        // remembered either way.
        if (label->getString() != text) {
            QVLogLine(LOG_DATA_DISPLAY_SUMMARY, "HUD: Time HUD %d updated to '%s'", item, text.c_str());
            label->setString(text);
        }
        m_lastTimes[item] = t;
    } else if (type == QV_DATA_DISPLAY_INT) {
        // A raw 0xFFFFFFFF becomes 0 before the comparison, so a change from 0 to -1 draws
        // nothing.
        const unsigned v = NotNegative(display.GetDataDisplayItemAsUInt(player, index));
        const auto last = m_lastInts.find(item);
        if (last != m_lastInts.end() && last->second == v)
            return;
        const std::string text = CQVDataDisplay::UintAsString(v);
        QVLogLine(LOG_DATA_DISPLAY_SUMMARY, "HUD: Int HUD %d updated to '%s'", item, text.c_str());
        SetText(label, text);
        m_lastInts[item] = v;
    } else if (type == QV_DATA_DISPLAY_IMAGE) {
        // Precedes the index check, so an unknown picture clears the text as well.
        SetText(label, std::string());
        const uint32_t k = display.GetDataDisplayItemAsUInt(player, index);
        // Unsigned: an index past int range (or -1, the "none" arrow) is as
        // unknown as one just past the last picture.
        if (k >= m_images.size()) {
            QVLogLine(INFO, "HUD attempt to display image %d, which is not available", static_cast<int>(k));
            return;
        }
        const auto last = m_lastImages.find(item);
        if (last != m_lastImages.end() && last->second == k)
            return;
        if (last != m_lastImages.end()) {
            if (Sprite* previous = GetImage(static_cast<int>(last->second))) {
                previous->setVisible(false);
                if (previous->getParent() == label)
                    label->removeChild(previous, true);
            }
        }
        m_lastImages[item] = k;
        QVLogLine(IMPORTANT, "HUD image changed to %d", static_cast<int>(k));
        // Not null here: AddImage numbers pictures without gaps and ClearImages drops them all
        // together, so an index below the count is in the map.
        Sprite* image = GetImage(static_cast<int>(k));
        // The picture may still hang on the other item's label, and a node has one parent at a
        // time.
        if (image->getParent())
            image->removeFromParentAndCleanup(true);
        // Centred in the value label's box.
        image->setPosition(label->getContentSize().width / 2, label->getContentSize().height / 2);
        label->addChild(image, kImageZOrder);
        image->setVisible(true);
    } else {
        const std::string s = display.GetDataDisplayItemAsString(player, index);
        const auto last = m_lastStrings.find(item);
        if (last != m_lastStrings.end() && last->second == s)
            return;
        const std::string shown = HUDSafeText(s);
        QVLogLine(LOG_DATA_DISPLAY_SUMMARY, "HUD: String HUD %d updated to '%s'", item, shown.c_str());
        SetText(label, shown);
        // Keeps the raw text, so an unchanged item is recognised before HUDSafeText has to run.
        m_lastStrings[item] = s;
    }
}

Sprite* NativeHUD::GetImage(int index) const {
    const auto found = m_images.find(index);
    return found == m_images.end() ? nullptr : found->second;
}

void NativeHUD::ForceRedraw() {
    if (m_background == nullptr)
        return;
    m_lastTimes.clear();
    m_lastInts.clear();
    m_lastStrings.clear();
    m_lastImages.clear();
    // Detaches only: the retain from AddImage keeps each picture loaded under its index.
    for (auto& entry : m_images)
        if (entry.second->getParent())
            entry.second->removeFromParentAndCleanup(true);
}

int NativeHUD::AddImage(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    if (sprite == nullptr) {
        QVLogLine(ERROR, "Cannot load HUD sprite image '%s'. Reinstall?", file.c_str());
        return -1;
    }
    sprite->setName("HUDSprite_" + file);
    sprite->retain();
    sprite->setVisible(false);
    sprite->setScale(GetUIReferenceScale());
    // The count before the insertion is the next index: with two pictures held, the new one is 2.
    // A file that failed to load has returned above and uses up no number.
    const int index = static_cast<int>(m_images.size());
    m_images[index] = sprite;
    return index;
}

void NativeHUD::ClearImages() {
    for (auto& entry : m_images) {
        if (entry.second->getParent())
            entry.second->removeFromParentAndCleanup(true);
        entry.second->release();
    }
    m_images.clear();
    // Indexes start at 0 again after this, so a remembered 0 would make a newly added first
    // picture look already drawn.
    m_lastImages.clear();
}

void NativeHUD::Reset() {
    // Detaching comes first, while the pointers are still set: a release alone would leave the
    // nodes alive under the root, which holds its children too.
    for (Node* node : std::initializer_list<Node*>{m_background, m_categoryOneValue, m_categoryOneTitle,
                                                   m_categoryTwoValue, m_categoryTwoTitle})
        if (node && node->getParent())
            node->removeFromParentAndCleanup(true);
    ReleaseNode(m_background);
    ReleaseNode(m_categoryOneValue);
    ReleaseNode(m_categoryOneTitle);
    ReleaseNode(m_categoryTwoValue);
    ReleaseNode(m_categoryTwoTitle);
    ClearImages();
    m_lastTimes.clear();
    m_lastInts.clear();
    m_lastStrings.clear();
    m_layoutState = kHidden;
    if (m_root)
        m_root->setVisible(true);
}
