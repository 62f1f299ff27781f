#pragma once
// NativeHUD: the common base of the heads-up displays drawn over the game
// picture in challenge and tournament sessions. A HUD shows the first one
// or two items of one HUD player of a data display (CQVDataDisplay) on a
// background picture, each as a value label with an optional title label
// under it: times as minutes and seconds, integers, texts, or one of the
// HUD's loaded pictures (image items).
//
// Everything hangs below the root node (GetRootObject), which the scene adds
// at its HUD layer after Setup and takes off at session end before Reset.
// Layout states: 0 hidden, 1 shown without a layout, 2 one value, 3 two
// values. Each frame's UpdateDisplay compares every item with the value it
// last drew (times in quarter seconds) and sets label texts only when they
// change, so unchanged frames are cheap.
//
// Server texts are shown through HUDSafeText (valid UTF-8, capped length).
// An image index is used only when it names a loaded picture.
//
// Kite thread only. Nodes are retained while held; the destructor resets.

#include "engine/QVDataDisplay.h"
#include "kite/base/Color.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace kite2d {
class Label;
class Node;
class Sprite;
} // namespace kite2d

// Fractions of the background's width.
struct HUDSpacing {
    float leftMargin;
    float categoryOneWidth;
    float categoryTwoWidth;
    float rightMargin;
};

class NativeHUD {
public:
    enum LayoutState { kHidden = 0, kShownWithoutLayout = 1, kOneValue = 2, kTwoValues = 3 };

    NativeHUD(const HUDSpacing& spacing, const std::string& name, const std::string& backgroundImage);
    virtual ~NativeHUD();
    NativeHUD(const NativeHUD&) = delete;
    NativeHUD& operator=(const NativeHUD&) = delete;

    // Places the HUD for a native UI of `size` (frame pixels).
    virtual void RecalculatePosition(const kite2d::Size& size) = 0;
    // Builds the background and the four labels (once; a second call hides
    // the HUD and drops its pictures). Without the background picture the
    // HUD stays inactive; without a font it keeps no labels.
    virtual void Setup(const kite2d::Size& size);
    virtual kite2d::Sprite* CreateHUDBackground();
    virtual kite2d::Label* CreateLabel(const std::string& text, const std::string& fontFile, float fontSize,
                                       const kite2d::Size& dimensions);
    virtual std::string GetValueFontName() const = 0;
    virtual std::string GetLabelFontName() const = 0;
    virtual kite2d::Color3B GetTextColour() const = 0;

    kite2d::Node* GetRootObject() const { return m_root; }
    // Draws the items of the HUD player (0) from `display`; nothing without
    // a background.
    void UpdateDisplay(CQVDataDisplay& display);
    // Loads a picture for image items: its index (0, 1, ... in order of
    // adding), or -1 when it cannot be loaded.
    int AddImage(const std::string& file);
    // Forgets every drawn value and takes the pictures off their labels, so
    // the next update draws everything.
    void ForceRedraw();
    void ClearImages();
    // Detaches and releases the background and labels, drops the pictures,
    // state 0; the next Setup builds fresh nodes.
    void Reset();
    void PositionBackground(const kite2d::Vec2& anchor, const kite2d::Vec2& position);
    // x, y and width as fractions of the background (y from its bottom).
    void ConfigureHUDElement(kite2d::Label* label, float x, float y, float width);

    // --- state, for the scene's diagnostics and for tests ---
    int GetLayoutState() const { return m_layoutState; }
    kite2d::Sprite* GetBackground() const { return m_background; }
    kite2d::Label* GetCategoryOneValue() const { return m_categoryOneValue; }
    kite2d::Label* GetCategoryOneTitle() const { return m_categoryOneTitle; }
    kite2d::Label* GetCategoryTwoValue() const { return m_categoryTwoValue; }
    kite2d::Label* GetCategoryTwoTitle() const { return m_categoryTwoTitle; }
    size_t GetImageCount() const { return m_images.size(); }
    kite2d::Sprite* GetImage(int index) const;
    const std::string& GetName() const { return m_name; }

protected:
    // Draws item `item` of the HUD player into `label`.
    void UpdateHUDItem(CQVDataDisplay& display, int item, kite2d::Label* label);

    int m_hudPlayer = 0;

private:
    bool HaveLabels(bool both) const;
    void DetachLabels();
    void ShowOneValue(CQVDataDisplay& display);
    void ShowTwoValues(CQVDataDisplay& display);
    // Sets a label's text when it differs; true when it was set.
    static bool SetText(kite2d::Label* label, const std::string& text);

    HUDSpacing m_spacing;
    std::string m_name;
    std::string m_backgroundImage;
    kite2d::Node* m_root = nullptr;
    kite2d::Sprite* m_background = nullptr;
    kite2d::Label* m_categoryOneValue = nullptr;
    kite2d::Label* m_categoryOneTitle = nullptr;
    kite2d::Label* m_categoryTwoValue = nullptr;
    kite2d::Label* m_categoryTwoTitle = nullptr;
    int m_layoutState = kHidden;

    // Last drawn value per item index.
    std::map<int, int> m_lastTimes; // ms
    std::map<int, unsigned> m_lastInts;
    std::map<int, std::string> m_lastStrings; // as the server sent it
    std::map<int, uint32_t> m_lastImages; // image index

    std::unordered_map<int, kite2d::Sprite*> m_images;
};
