#pragma once
// kite2d::SpriteFrameCache: the engine's one table of named sprite frames.
// It reads sprite-sheet property lists (formats 0 to 3: SpriteSheetReader.h),
// loads each sheet's texture through the texture cache, and keeps one
// SpriteFrame per entry under its name; format 3's aliases name frames too.
// Sprites, animations and widgets look frames up by name.
//
// A sheet file that was added is remembered by the name the caller gave, so
// adding it again costs nothing; a sheet file that could not be read is not
// remembered. A frame name that is already cached keeps its old frame.
// Removing frames by name or as unused forgets every sheet (the cache does
// not record which sheet a frame came from), so sheets can be added again.
//
// Created on first getInstance, destroyed by destroyInstance (the Director's
// reset). Kite thread only.

#include "kite/2d/PolygonInfo.h"
#include "kite/base/Map.h"
#include "kite/base/Ref.h"
#include "kite/base/Value.h"
#include "kite/math/Size.h"

#include <set>
#include <string>
#include <vector>

namespace kite2d {

class SpriteFrame;
struct SpriteSheet;
class Texture2D;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Room for 20 frames and aliases; true.
    bool init();

    // The sheet `plist` (found through FileUtils) with the texture its
    // metadata names relative to it, else the sheet's name with ".png" for
    // its extension. Nothing for a sheet that is missing or already added.
    void addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture file given (unchanged) or the texture itself.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // A sheet's property-list text; never remembered as added.
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    // A parsed sheet: its texture loaded from `texturePath` (in the sheet's
    // "pixelFormat" when it names one), or the texture given.
    void addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& texturePath);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    // Whether `plist` was added (by the name given then).
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Stores `frame` (retained) under `frameName`, replacing any frame there.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    // The frame stored under `name`, else under the frame name `name` is an
    // alias of; null otherwise.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    // Every frame, alias and added sheet.
    void removeSpriteFrames();
    // Every frame only this cache holds (and its nine-slice insets).
    void removeUnusedSpriteFrames();
    // The frame of that name, or of the frame that alias stands for.
    void removeSpriteFrameByName(const std::string& name);
    // The frames a sheet names (their aliases stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromDictionary(ValueMap& dictionary);
    // Every frame of that texture.
    void removeSpriteFramesFromTexture(Texture2D* texture);

    // Reloads an added sheet's texture and remakes its frames (without
    // meshes, anchors or nine-slice insets); false when `plist` was not
    // added.
    bool reloadTexture(const std::string& plist);

    // A polygon mesh from a sheet's integer lists (already checked to fit):
    // positions in points with y flipped over the untrimmed height, texture
    // coordinates over the texture size, the source rectangle in pixels.
    void initializePolygonInfo(const Size& textureSize, const Size& spriteSize, const std::vector<int>& vertices,
                               const std::vector<int>& verticesUV, const std::vector<int>& triangles,
                               PolygonInfo& info);

protected:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() override;

    void reloadSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    // The frames of `sheet` on `texture`, skipping names already cached
    // (reload: replacing them, without meshes, anchors or insets).
    void addFramesOfSheet(const SpriteSheet& sheet, Texture2D* texture, bool reload);
    // "metadata"/"textureFileName" relative to the sheet, else the sheet's
    // name with ".png" for its extension.
    static std::string texturePathFor(const ValueMap& dictionary, const std::string& plist);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string>* _loadedFileNames = nullptr; // owned
};

} // namespace kite2d
