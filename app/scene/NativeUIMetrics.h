#pragma once
// Native UI metrics: the screen facts the overlays size and place themselves
// from (frame size, dots per inch, touch support), the border width, the
// reference height, and the scale functions that turn a wanted height
// (a fraction of the frame, millimetres on the screen, or fixed pixels) into
// a node scale.
//
// The facts normally come from the Director's GL view and the device; the
// page's fakeNativeUI command replaces them with made-up values for the rest
// of the run (FakeNativeUIParameters), so that the overlays can be seen as
// on another screen.
//
// Sizes are in frame pixels, physical heights in millimetres; a physical
// screen height is H / dpi * 25 (sic: 25, not 25.4; the overlays' sizes were
// tuned with it). A dpi of 0 or less means "physical size unknown": the
// screen counts as infinitely tall and the physical terms become 0.
//
// Kite thread only: the current-parameters pointer and the border caches are
// not locked. Takes nothing of the scene, so overlays can call it.

#include "kite/math/Size.h"

#include <string>

namespace kite2d {
class Sprite;
}

// Touch support of made-up parameters.
enum FAKE_UI_TOUCH_SUPPORT {
    FAKE_UI_TOUCH_SUPPORTED = 0,
    FAKE_UI_NO_TOUCH = 1,
};

// Abstract screen facts.
class NativeUIParameters {
public:
    // Frame pixels.
    virtual kite2d::Size GetSize() = 0;
    virtual int GetDPI() = 0;
    virtual bool SupportsTouch() = 0;
    virtual ~NativeUIParameters() = default;

    // GetNativeUIBorder's answer once computed; -1 until then.
    int borderCache = -1;
};

// The real window and device: the frame size of the Director's GL view
// (0 x 0 without a Director or a view), kite2d::Device::getDPI and
// QVPlatform::HasTouch (false on a desktop).
class RealNativeUI : public NativeUIParameters {
public:
    kite2d::Size GetSize() override;
    int GetDPI() override;
    bool SupportsTouch() override;
};

// Stored made-up facts; starts at 0 x 0, 0 dpi, no touch.
class FakeNativeUI : public NativeUIParameters {
public:
    kite2d::Size GetSize() override { return size; }
    int GetDPI() override { return dpi; }
    bool SupportsTouch() override { return touch == FAKE_UI_TOUCH_SUPPORTED; }

    kite2d::Size size;
    int dpi = 0;
    FAKE_UI_TOUCH_SUPPORT touch = FAKE_UI_NO_TOUCH;
};

// The current parameters' facts.
kite2d::Size GetNativeUISize();
int GetNativeUIDPI();
bool NativeUISupportsTouch();

// The border in pixels: frame height / 135, truncated, computed on the first
// call and cached in the current parameters whatever later calls pass (only
// FakeNativeUIParameters clears the cache). A frame height that is not
// above 0 answers 0 without caching it, so a call before the window has a
// size does not fix the border at 0 for the run.
int GetNativeUIBorder(const kite2d::Size& frameSize);

// 120 and 1: the frame height and scale the overlays' pictures were drawn for.
float GetUIReferenceHeight();
float GetUIReferenceScale();

// Each answers the scale giving an item itemHeight pixels tall (unscaled)
// the wanted height on a frame of frameSize. Each answers 0 when the item or
// frame height is 0, negative or not finite (never infinity or NaN).
//
// A fraction of the frame height.
float ScaleForScreenRelativeSize(const kite2d::Size& frameSize, float itemHeight, float fraction);
// millimetres on the screen, kept within a seventh of the screen height and
// at least 6 mm (the 6 mm floor wins on a screen under 42 mm).
float ScaleForPhysicalSize(const kite2d::Size& frameSize, float itemHeight, float millimetres);
// A menu button: 5 % of the frame height; on a touch screen at least
// 11 mm (less on a screen under 77 mm, never under 6 mm). With pixels
// above 0, at most twice that many pixels, and on a touch screen the
// smallest whole multiple of the pixel scale that still reaches 6 mm.
float ScaleForMenuButton(const kite2d::Size& frameSize, float itemHeight, int pixels);

// The sprite's content size becomes size and its position the centre of
// size. Nothing for a null sprite.
void RecalculateFullscreenOverlay(kite2d::Sprite* sprite, const kite2d::Size& size);

// Stores the facts into the one FakeNativeUI, clears its border cache and
// makes it the current parameters (for the rest of the run).
void FakeNativeUIParameters(kite2d::Size size, int dpi, FAKE_UI_TOUCH_SUPPORT touch);

// The page's fakeNativeUI command ("fakeNativeUI?width=W&height=H&dpi=D",
// decimal integers, 0 when absent): logs what it fakes and installs it
// with touch support when dpi is above 0. Refused with an error line, and
// nothing changed, when width or height is not above 0 or a number lies
// outside int range. Answers whether it installed the values.
// VorteluneScene::SetFakeNativeUIParameters forwards here.
bool ApplyFakeNativeUICommand(const std::wstring& command);

// Tests only: the real parameters current again and both border caches
// cleared (the application never switches back).
void ResetNativeUIParametersForTests();
