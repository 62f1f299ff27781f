#include "app/scene/NativeUIMetrics.h"

#include "client/native/NativeVN.h"
#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/platform/Device.h"
#include "kite/platform/GLView.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"
#include "osa/QVPlatform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

using kite2d::Size;

namespace {

RealNativeUI s_realNativeUI;
FakeNativeUI s_fakeNativeUI;
NativeUIParameters* s_currentNativeUI = &s_realNativeUI;

// Heights the scale functions can divide by.
bool Usable(float height) { return std::isfinite(height) && height > 0.0f; }

// Screen height in millimetres with the current dots per inch; infinite
// when the dpi is unknown (0 or less), so the physical terms vanish.
float PhysicalScreenHeight(float frameHeight) {
    const int dpi = GetNativeUIDPI();
    if (dpi <= 0)
        return std::numeric_limits<float>::infinity();
    return frameHeight / static_cast<float>(dpi) * 25.0f;
}

// "at least 6 (6 when not a number)".
float AtLeastSix(float millimetres) { return millimetres >= 6.0f ? millimetres : 6.0f; }

// A wanted physical height as a scale of an item on a frame of height H.
float PhysicalScale(float millimetres, float screen, float itemHeight, float frameHeight) {
    return (millimetres / screen) / (itemHeight / frameHeight);
}

// One option of a fakeNativeUI command as an int: 0 when absent or not a
// number (as NativeVN::GetLongURLOption reads it); false when the number
// lies outside int range, which GetLongURLOption would fold into 0 or pass
// on as a long.
bool ReadIntOption(const std::wstring& command, const wchar_t* name, int& value) {
    const std::string text = toString(VorteluneConnection::NativeVN::GetURLOption(command, name));
    value = 0;
    if (text.empty())
        return true;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return true;
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        // The number only: whatever follows it is the page's text.
        QVLogLine(ERROR, "fakeNativeUI: %ls '%.*s' is out of range - not set.", name,
                  static_cast<int>(end - text.c_str()), text.c_str());
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

} // namespace

Size RealNativeUI::GetSize() {
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::GLView* view = director ? director->getOpenGLView() : nullptr;
    return view ? view->getFrameSize() : Size();
}

int RealNativeUI::GetDPI() { return kite2d::Device::getDPI(); }

bool RealNativeUI::SupportsTouch() { return QVPlatform::HasTouch(); }

Size GetNativeUISize() { return s_currentNativeUI->GetSize(); }

int GetNativeUIDPI() { return s_currentNativeUI->GetDPI(); }

bool NativeUISupportsTouch() { return s_currentNativeUI->SupportsTouch(); }

int GetNativeUIBorder(const Size& frameSize) {
    if (s_currentNativeUI->borderCache >= 0)
        return s_currentNativeUI->borderCache;
    const float height = frameSize.height;
    if (!Usable(height))
        return 0;
    // H / 135 as the single-precision product the overlays were tuned with.
    const float border = height * 0.0074074073f;
    s_currentNativeUI->borderCache = border < static_cast<float>(INT_MAX) ? static_cast<int>(border) : INT_MAX;
    return s_currentNativeUI->borderCache;
}

float GetUIReferenceHeight() { return 120.0f; }

float GetUIReferenceScale() { return 1.0f; }

float ScaleForScreenRelativeSize(const Size& frameSize, float itemHeight, float fraction) {
    const float height = frameSize.height;
    if (!Usable(height) || !Usable(itemHeight))
        return 0.0f;
    return fraction * height / itemHeight;
}

float ScaleForPhysicalSize(const Size& frameSize, float itemHeight, float millimetres) {
    const float height = frameSize.height;
    if (!Usable(height) || !Usable(itemHeight))
        return 0.0f;
    const float screen = PhysicalScreenHeight(height);
    float wanted = millimetres;
    if (7.0f * wanted > screen)
        wanted = screen / 7.0f;
    wanted = AtLeastSix(wanted);
    return PhysicalScale(wanted, screen, itemHeight, height);
}

float ScaleForMenuButton(const Size& frameSize, float itemHeight, int pixels) {
    const float height = frameSize.height;
    if (!Usable(height) || !Usable(itemHeight))
        return 0.0f;
    const bool touch = NativeUISupportsTouch();
    const float screen = PhysicalScreenHeight(height);

    float scale = height * 0.05f / itemHeight;
    if (touch) {
        const float target = AtLeastSix(screen < 77.0f ? 11.0f * screen / 77.0f : 11.0f);
        const float physical = PhysicalScale(target, screen, itemHeight, height);
        scale = std::isnan(scale) ? physical : std::max(scale, physical);
    }
    if (pixels == 0)
        return scale;

    const float pixelScale = (static_cast<float>(pixels) / height) * height / itemHeight;
    const float limited = std::isnan(scale) ? 2.0f * pixelScale : std::min(2.0f * pixelScale, scale);
    if (!touch)
        return limited;

    const float minimum = PhysicalScale(6.0f, screen, itemHeight, height);
    if (limited >= minimum)
        return limited;
    // Whole multiples of the pixel scale keep the button's pixels crisp. The
    // ceiling stays a float: it is whole already, and a cast of a count
    // beyond int range would be undefined.
    return std::ceil(minimum / pixelScale) * pixelScale;
}

void RecalculateFullscreenOverlay(kite2d::Sprite* sprite, const Size& size) {
    if (!sprite)
        return;
    sprite->setContentSize(size);
    sprite->setPosition(size.width / 2, size.height / 2);
}

void FakeNativeUIParameters(Size size, int dpi, FAKE_UI_TOUCH_SUPPORT touch) {
    s_fakeNativeUI.size = size;
    s_fakeNativeUI.dpi = dpi;
    s_fakeNativeUI.touch = touch;
    s_fakeNativeUI.borderCache = -1;
    s_currentNativeUI = &s_fakeNativeUI;
}

bool ApplyFakeNativeUICommand(const std::wstring& command) {
    int width = 0;
    int height = 0;
    int dpi = 0;
    if (!ReadIntOption(command, L"width", width) || !ReadIntOption(command, L"height", height) ||
        !ReadIntOption(command, L"dpi", dpi))
        return false;

    QVLogLine(IMPORTANT, "Faking UI to %d x %d, %d dpi, %s", width, height, dpi, dpi > 0 ? "touch" : "no touch");
    if (width <= 0 || height <= 0) {
        QVLogLine(ERROR, "Provided dimensions are invalid - not set.");
        return false;
    }
    FakeNativeUIParameters(Size(static_cast<float>(width), static_cast<float>(height)), dpi,
                           dpi > 0 ? FAKE_UI_TOUCH_SUPPORTED : FAKE_UI_NO_TOUCH);
    return true;
}

void ResetNativeUIParametersForTests() {
    s_realNativeUI.borderCache = -1;
    s_fakeNativeUI = FakeNativeUI();
    s_currentNativeUI = &s_realNativeUI;
}
