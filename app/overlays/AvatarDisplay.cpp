/*
 * Turns the page's avatar text into two sprites under one base node and keeps them placed for the
 * screen size. UpdateFromBase64 decodes the text, makes a texture from the picture and hands both
 * to UpdateImage, which creates or reuses the sprites and ends in Recalculate. The nodes, image
 * and texture kept in members each hold one reference taken here, given back through ReleaseRef.
 * ClearImage takes the display down but keeps the base node for the next avatar.
 */
#include "app/overlays/AvatarDisplay.h"

#include "app/overlays/AvatarPicture.h"
#include "app/overlays/OverlayLayerHost.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Texture2D.h"
#include "log/QVLog.h"

#include <new>

using namespace kite2d;

namespace {

const char kBackgroundImage[] = "avatarBackground.png";
// Behind the avatar sprite, which is added without an order of its own.
constexpr int kBackgroundZOrder = -100;

// Nulls the pointer as well, so a second call does nothing and later null checks see the object as
// gone.
template <class T> void ReleaseRef(T*& ref) {
    if (ref) {
        ref->release();
        ref = nullptr;
    }
}

} // namespace

// The base joins the scene only when UpdateImage makes an avatar sprite.
AvatarDisplay::AvatarDisplay(OverlayLayerHost& scene) : m_scene(scene) {
    m_base = Node::create("AvatarBase");
    if (m_base)
        m_base->retain();
}

// Detaches the nodes through their own parents, without using m_scene. The references go last, so
// every pointer is still valid while its node is taken off the tree.
AvatarDisplay::~AvatarDisplay() {
    for (Node* node : std::initializer_list<Node*>{m_avatar, m_background})
        if (node && node->getParent())
            node->removeFromParentAndCleanup(true);
    if (m_base && m_base->getParent())
        m_base->removeFromParentAndCleanup(true);
    ReleasePicture();
    ReleaseRef(m_avatar);
    ReleaseRef(m_background);
    ReleaseRef(m_base);
}

void AvatarDisplay::ReleasePicture() {
    ReleaseRef(m_texture);
    ReleaseRef(m_image);
}

bool AvatarDisplay::UpdateFromBase64(const std::string& data) {
    Image* image = nullptr;
    // The image stays null for every result but kOk, so the early returns have nothing to release.
    switch (DecodeAvatarPicture(data, &image)) {
    case AvatarPictureResult::kOk: break;
    case AvatarPictureResult::kBlank:
        QVLogLine(ERROR, "Blank avatar data supplied");
        ClearImage();
        return false;
    case AvatarPictureResult::kNotDecodable:
        QVLogLine(ERROR, "UpdateUserDetails: Could not decode avatar data.");
        return false;
    case AvatarPictureResult::kUnrecognised:
        QVLogLine(IMPORTANT, "UpdateUserDetails: Updating user avatar");
        ClearImage();
        QVLogLine(ERROR, "UpdateUserDetails: Unrecognised image data/format");
        return false;
    case AvatarPictureResult::kCannotCut:
        QVLogLine(IMPORTANT, "UpdateUserDetails: Updating user avatar");
        ClearImage();
        QVLogLine(ERROR, "UpdateUserDetails: Could not cut out the image");
        return false;
    }
    QVLogLine(IMPORTANT, "UpdateUserDetails: Updating user avatar");
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr || !texture->initWithImage(image)) {
        ReleaseRef(texture);
        image->release();
        ClearImage();
        QVLogLine(ERROR, "UpdateUserDetails: Could not create texture from image");
        return false;
    }
    UpdateImage(image, texture);
    // UpdateImage holds its own references.
    image->release();
    texture->release();
    // UpdateImage reports nothing itself; a null m_avatar here means that no sprite could be made.
    return m_avatar != nullptr;
}

// A null texture leaves everything as it was; the image must be valid, since it is retained
// without a check.
void AvatarDisplay::UpdateImage(Image* image, Texture2D* texture) {
    if (m_base == nullptr || texture == nullptr)
        return;
    // Made on first use and again after ClearImage. While the picture is missing, each update
    // tries to load it once more.
    if (m_background == nullptr) {
        m_background = Sprite::create(kBackgroundImage);
        if (m_background) {
            m_background->retain();
            m_background->setName("AvatarBackground");
            m_base->addChild(m_background, kBackgroundZOrder);
        } else {
            QVLogLine(ERROR, "Avatar background image missing. Need to re-install");
        }
    }
    const Rect whole(Vec2::ZERO, texture->getContentSize());
    if (m_avatar) {
        // m_image and m_texture are overwritten below, so the old references must go first or they
        // would leak.
        ReleasePicture();
        m_avatar->setTexture(texture);
        // The new picture's own size, and a scale worked out for it.
        m_avatar->setTextureRect(whole);
        m_avatarScale = -1;
    } else {
        // With no avatar sprite, m_image and m_texture are null and m_avatarScale is already -1,
        // so this branch has nothing to reset.
        m_avatar = Sprite::createWithTexture(texture, whole);
        if (m_avatar == nullptr) {
            QVLogLine(ERROR, "UpdateUserDetails: Could not create sprite from texture");
            ClearImage();
            return;
        }
        m_avatar->retain();
        m_base->addChild(m_avatar);
        // Shown once placed: without the background it never is.
        m_base->setVisible(false);
        m_scene.AddChildLayer(m_base, SCREEN_LAYER_AVATAR, "AvatarBase");
    }
    image->retain();
    texture->retain();
    m_image = image;
    m_texture = texture;
    Recalculate(GetNativeUISize());
}

void AvatarDisplay::Recalculate(const Size& size) {
    if (m_avatar == nullptr || m_background == nullptr || m_base == nullptr)
        return;
    m_base->setScale(GetUIReferenceScale());
    const float avatarHeight = m_avatar->getContentSize().height;
    // Worked out once per picture; -1 marks it as not yet known. A background 200 high and an
    // avatar 100 high give 200 * 0.85 / 100 = 1.7.
    if (!(m_avatarScale > 0) && avatarHeight > 0) {
        m_avatarScale = m_background->getContentSize().height * kAvatarSizeFraction / avatarHeight;
        m_avatar->setScale(m_avatarScale);
    }
    m_avatar->setPosition(Vec2::ZERO);
    m_background->setPosition(Vec2::ZERO);
    // Measured after the base has its scale, because the position and the callback use this size
    // as screen size.
    const Rect box = utils::getCascadeBoundingBox(m_background);
    const float b = static_cast<float>(GetNativeUIBorder(size));
    // The right margin is twice the top one. On 1920 x 1080 with a border of 20 and a box of 100 x
    // 100, the base goes to (1830, 1010).
    m_base->setPosition(size.width - 2 * b - box.size.width / 2, size.height - b - box.size.height / 2);
    m_base->setVisible(true);
    if (m_resized)
        m_resized(box.size, size);
}

void AvatarDisplay::ClearImage() {
    // A non-null m_avatar is the mark that the base was added to the scene, so this must come
    // before the avatar is released.
    if (m_avatar && m_base)
        m_scene.RemoveChildLayer(m_base, true);
    for (Node* node : std::initializer_list<Node*>{m_avatar, m_background})
        if (node && m_base && node->getParent() == m_base)
            m_base->removeChild(node, true);
    ReleaseRef(m_avatar);
    ReleasePicture();
    ReleaseRef(m_background);
    QVLogLine(IMPORTANT, "ClearAvatarDetails: User avatar cleared");
    m_avatarScale = -1;
    // Called even when no avatar was shown.
    if (m_resized)
        m_resized(Size::ZERO, Size::ZERO);
}
