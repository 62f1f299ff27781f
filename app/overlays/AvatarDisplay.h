#pragma once
// AvatarDisplay: the signed-in user's picture, handed over by the web page
// as base64 text (updateUserDetails), cut to a circle and shown on a round
// background ("avatarBackground.png") in the top-right corner, on the
// scene's avatar layer. After every placement (and with zero sizes when the
// avatar is cleared) the resized callback gets the avatar's size and the
// screen size, so the connection indicator can move beside it.
//
// The text is outside data: see AvatarPicture.h for what is accepted. A
// text that cannot be decoded keeps the avatar shown; every later failure
// clears it. Each avatar gets the texture rectangle and the scale of its own
// size.
//
// Kite thread only. Lives as long as the scene; nodes are retained while
// held.

#include "kite/math/Size.h"

#include <functional>
#include <string>

namespace kite2d {
class Image;
class Node;
class Sprite;
class Texture2D;
} // namespace kite2d

class OverlayLayerHost;

class AvatarDisplay {
public:
    using ResizedCallback = std::function<void(const kite2d::Size& avatar, const kite2d::Size& screen)>;

    static constexpr float kAvatarSizeFraction = 0.85f; // of the background's height

    explicit AvatarDisplay(OverlayLayerHost& scene);
    ~AvatarDisplay();
    AvatarDisplay(const AvatarDisplay&) = delete;
    AvatarDisplay& operator=(const AvatarDisplay&) = delete;

    void SetResizedCallback(ResizedCallback callback) { m_resized = std::move(callback); }
    // Shows a new avatar from the page's text; empty text clears it. True
    // when shown.
    bool UpdateFromBase64(const std::string& data);
    void ClearImage();
    // Places the avatar for a native UI of `size`; only with both pictures.
    void Recalculate(const kite2d::Size& size);
    // Shows a cut picture and its texture (each retained here).
    void UpdateImage(kite2d::Image* image, kite2d::Texture2D* texture);

    // --- state, for tests ---
    kite2d::Node* GetBase() const { return m_base; }
    kite2d::Sprite* GetAvatar() const { return m_avatar; }
    kite2d::Sprite* GetBackground() const { return m_background; }
    kite2d::Image* GetImage() const { return m_image; }
    float GetAvatarScale() const { return m_avatarScale; }

private:
    void ReleasePicture();

    OverlayLayerHost& m_scene;
    ResizedCallback m_resized;
    kite2d::Node* m_base = nullptr;
    kite2d::Sprite* m_background = nullptr;
    kite2d::Sprite* m_avatar = nullptr;
    kite2d::Image* m_image = nullptr;
    kite2d::Texture2D* m_texture = nullptr;
    float m_avatarScale = -1;
};
