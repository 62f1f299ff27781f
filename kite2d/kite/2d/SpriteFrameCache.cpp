#include "kite/2d/SpriteFrameCache.h"

#include "kite/2d/SpriteFrame.h"
#include "kite/2d/SpriteSheetReader.h"
#include "kite/base/Director.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/renderer/NinePatchCapInsetReader.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <new>
#include <unordered_map>

namespace kite2d {

namespace {

SpriteFrameCache* s_instance = nullptr;

// "metadata"/"pixelFormat" names, built once.
const std::unordered_map<std::string, Texture2D::PixelFormat>& pixelFormatNames() {
    static const std::unordered_map<std::string, Texture2D::PixelFormat> names = {
        {"RGBA8888", Texture2D::PixelFormat::RGBA8888}, {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
        {"RGB5A1", Texture2D::PixelFormat::RGB5A1},     {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
        {"RGB565", Texture2D::PixelFormat::RGB565},     {"A8", Texture2D::PixelFormat::A8},
        {"ALPHA", Texture2D::PixelFormat::A8},          {"I8", Texture2D::PixelFormat::I8},
        {"AI88", Texture2D::PixelFormat::AI88},         {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
        {"RGB888", Texture2D::PixelFormat::RGB888},
    };
    return names;
}

const ValueMap* metadataOf(const ValueMap& dictionary) {
    auto found = dictionary.find("metadata");
    if (found == dictionary.end() || found->second.getType() != Value::Type::MAP)
        return nullptr;
    return &found->second.asValueMap();
}

std::string metadataString(const ValueMap& dictionary, const char* key) {
    const ValueMap* metadata = metadataOf(dictionary);
    if (metadata == nullptr)
        return std::string();
    auto found = metadata->find(key);
    return found != metadata->end() ? found->second.asString() : std::string();
}

TextureCache* textureCache() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getTextureCache() : nullptr;
}

float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getContentScaleFactor() : 1.0f;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) SpriteFrameCache();
        if (s_instance != nullptr)
            s_instance->init();
    }
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    if (s_instance == nullptr)
        return;
    SpriteFrameCache* instance = s_instance;
    s_instance = nullptr;
    instance->release();
}

bool SpriteFrameCache::init() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
    delete _loadedFileNames;
    _loadedFileNames = new std::set<std::string>();
    return true;
}

SpriteFrameCache::~SpriteFrameCache() {
    delete _loadedFileNames;
    _loadedFileNames = nullptr;
    _spriteFrames.clear();
}

std::string SpriteFrameCache::texturePathFor(const ValueMap& dictionary, const std::string& plist) {
    const std::string textureFileName = metadataString(dictionary, "textureFileName");
    if (!textureFileName.empty())
        return FileUtils::getInstance()->fullPathFromRelativeFile(textureFileName, plist);
    // The sheet's own name with ".png" for its extension; a '.' in a folder
    // name is not an extension.
    const size_t slash = plist.find_last_of('/');
    const size_t dot = plist.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// ---- adding

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty() || isSpriteFramesWithFileLoaded(plist))
        return;
    ValueMap dictionary = files->getValueMapFromFile(fullPath);
    if (dictionary.empty())
        return; // unreadable: not remembered, so a later call tries again
    addSpriteFramesWithDictionary(dictionary, texturePathFor(dictionary, plist));
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    if (dictionary.empty())
        return;
    addSpriteFramesWithDictionary(dictionary, textureFileName);
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    if (dictionary.empty())
        return;
    addSpriteFramesWithDictionary(dictionary, texture);
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    addSpriteFramesWithDictionary(dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& texturePath) {
    TextureCache* cache = textureCache();
    if (cache == nullptr)
        return;
    Texture2D* texture = nullptr;
    const auto& names = pixelFormatNames();
    auto format = names.find(metadataString(dictionary, "pixelFormat"));
    if (format != names.end()) {
        const Texture2D::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format->second);
        texture = cache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = cache->addImage(texturePath);
    }
    if (texture != nullptr)
        addSpriteFramesWithDictionary(dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    SpriteSheet sheet;
    if (!readSpriteSheet(dictionary, &sheet))
        return;
    addFramesOfSheet(sheet, texture, false);
}

void SpriteFrameCache::addFramesOfSheet(const SpriteSheet& sheet, Texture2D* texture, bool reload) {
    TextureCache* cache = textureCache();
    const std::string textureFileName =
        cache != nullptr && texture != nullptr ? cache->getTextureFilePath(texture) : std::string();
    // Polygon texture coordinates are over the sheet's stated size; a sheet
    // that states none uses the texture's.
    Size textureSize = sheet.textureSize;
    if ((textureSize.width <= 0.0f || textureSize.height <= 0.0f) && texture != nullptr)
        textureSize = texture->getContentSizeInPixels();

    NinePatchCapInsetReader& ninePatch = ninePatchCapInsetReader();
    Image* sheetImage = nullptr; // loaded for the first nine-slice frame only

    for (const SpriteSheetFrame& entry : sheet.frames) {
        if (!reload && _spriteFrames.at(entry.name) != nullptr)
            continue;
        if (sheet.format == 3) {
            for (const std::string& alias : entry.aliases)
                _spriteFramesAliases[alias] = Value(entry.name);
        }
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, entry.rect, entry.rotated, entry.offset, entry.sourceSize);
        if (frame == nullptr)
            continue;
        if (!reload) {
            if (entry.hasPolygon) {
                PolygonInfo info;
                initializePolygonInfo(textureSize, entry.sourceSize, entry.vertices, entry.verticesUV, entry.triangles,
                                      info);
                frame->setPolygonInfo(info);
            }
            if (entry.hasAnchor)
                frame->setAnchorPoint(entry.anchor);
            if (texture != nullptr && ninePatch.isNinePatchImage(entry.name)) {
                if (sheetImage == nullptr) {
                    sheetImage = new (std::nothrow) Image();
                    if (sheetImage != nullptr && !sheetImage->initWithImageFile(textureFileName)) {
                        sheetImage->release();
                        sheetImage = nullptr;
                    }
                }
                if (sheetImage != nullptr)
                    texture->addSpriteFrameCapInset(
                        frame, ninePatch.parseSpriteFrameCapInset(sheetImage, entry.rect, entry.rotated));
            }
        }
        _spriteFrames.insert(entry.name, frame);
    }
    if (sheetImage != nullptr)
        sheetImage->release();
}

void SpriteFrameCache::initializePolygonInfo(const Size& textureSize, const Size& spriteSize,
                                             const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                             const std::vector<int>& triangles, PolygonInfo& info) {
    const size_t vertexCount = vertices.size() / 2;
    const size_t indexCount = triangles.size();
    // The reader has checked the lists fit; this keeps the arrays in bounds
    // whoever calls.
    if (vertexCount == 0 || verticesUV.size() < vertexCount * 2 ||
        vertexCount > static_cast<size_t>(PolygonInfo::kMaxVertices))
        return;
    for (int index : triangles)
        if (index < 0 || static_cast<size_t>(index) >= vertexCount)
            return;

    auto* verts = new (std::nothrow) V3F_C4B_T2F[vertexCount];
    auto* indices = new (std::nothrow) unsigned short[indexCount > 0 ? indexCount : 1];
    if (verts == nullptr || indices == nullptr) {
        delete[] verts;
        delete[] indices;
        return;
    }
    const float scale = contentScaleFactor();
    const float textureWidth = textureSize.width;
    const float textureHeight = textureSize.height;
    for (size_t i = 0; i < vertexCount; ++i) {
        verts[i].vertices = Vec3(static_cast<float>(vertices[2 * i]) / scale,
                                 (spriteSize.height - static_cast<float>(vertices[2 * i + 1])) / scale, 0.0f);
        verts[i].colors = Color4B::WHITE;
        verts[i].texCoords.u = textureWidth > 0.0f ? static_cast<float>(verticesUV[2 * i]) / textureWidth : 0.0f;
        verts[i].texCoords.v = textureHeight > 0.0f ? static_cast<float>(verticesUV[2 * i + 1]) / textureHeight : 0.0f;
    }
    for (size_t i = 0; i < indexCount; ++i)
        indices[i] = static_cast<unsigned short>(triangles[i]);

    // A mesh that owns its arrays: the frame keeps a deep copy.
    info.releaseVertsAndIndices();
    info.triangles.verts = verts;
    info.triangles.indices = indices;
    info.triangles.vertCount = static_cast<int>(vertexCount);
    info.triangles.indexCount = static_cast<int>(indexCount);
    info.isVertsOwner = true;
    info.setRect(Rect(0.0f, 0.0f, spriteSize.width, spriteSize.height));
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames->count(plist) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    _spriteFrames.insert(frameName, frame);
}

// ---- looking up

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = _spriteFrames.at(name))
        return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end())
        return nullptr;
    return _spriteFrames.at(alias->second.asString());
}

// ---- removing

void SpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames->clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& entry : _spriteFrames)
        if (entry.second->getReferenceCount() == 1)
            unused.push_back(entry.first);
    for (const std::string& name : unused) {
        SpriteFrame* frame = _spriteFrames.at(name);
        if (Texture2D* texture = frame->getTexture())
            texture->removeSpriteFrameCapInset(frame);
        _spriteFrames.erase(name);
    }
    if (!unused.empty())
        _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty())
        return;
    auto alias = _spriteFramesAliases.find(name);
    const std::string target = alias != _spriteFramesAliases.end() ? alias->second.asString() : std::string();
    if (!target.empty()) {
        _spriteFrames.erase(target);
        _spriteFramesAliases.erase(target);
    } else {
        _spriteFrames.erase(name);
    }
    _loadedFileNames->clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    if (dictionary.empty())
        return;
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.data(), static_cast<int>(plistContent.size()));
    if (!dictionary.empty())
        removeSpriteFramesFromDictionary(dictionary);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(ValueMap& dictionary) {
    for (const std::string& name : spriteSheetFrameNames(dictionary))
        _spriteFrames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    std::vector<std::string> names;
    for (const auto& entry : _spriteFrames)
        if (entry.second->getTexture() == texture)
            names.push_back(entry.first);
    for (const std::string& name : names)
        _spriteFrames.erase(name);
}

// ---- reloading

bool SpriteFrameCache::reloadTexture(const std::string& plist) {
    if (!isSpriteFramesWithFileLoaded(plist))
        return false;
    _loadedFileNames->erase(plist);
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    const std::string texturePath = texturePathFor(dictionary, plist);
    TextureCache* cache = textureCache();
    if (cache != nullptr && cache->reloadTexture(texturePath)) {
        if (Texture2D* texture = cache->getTextureForKey(texturePath)) {
            reloadSpriteFramesWithDictionary(dictionary, texture);
            _loadedFileNames->insert(plist);
        }
    }
    return true;
}

void SpriteFrameCache::reloadSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    SpriteSheet sheet;
    if (!readSpriteSheet(dictionary, &sheet))
        return;
    addFramesOfSheet(sheet, texture, true);
}

} // namespace kite2d
