#pragma once
// kite2d::TextureCache: image files loaded into textures once and shared by
// key (the full path for files, the caller's key for images it registers).
// The cache holds one reference on every texture in it; addImage's result is
// not autoreleased and stays valid while the cache holds it.
//
// Asynchronous loads: addImageAsync hands the file to one loader thread
// ("TextureLoader", started by the first request), which only decodes; on
// the kite thread, in a scheduler update of a later frame, the decoded
// picture becomes a texture and the callback gets it (null when the file
// does not decode or the texture refuses it: a texture whose upload failed
// is never cached or handed out). Requests complete in request order.
//
// ETC1 pictures get their alpha channel from a companion file, the path plus
// the suffix ("@alpha"; empty switches companions off). Nine-patch images
// ("*.9.png") get their cap insets through NinePatchCapInsetReader.h.
//
// Owned by the Director (Director::getTextureCache); its destruction must
// follow waitForQuit, which joins the loader thread. Kite thread only, but
// for the loader thread itself; failures answer null or false.

#include "kite/base/Ref.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class COSAThread;

namespace kite2d {

class Image;
class Scheduler;
class Texture2D;

class TextureCache : public Ref {
public:
    // The Director's cache (null without a Director).
    static TextureCache* getInstance();
    static TextureCache* sharedTextureCache() { return getInstance(); }
    // Nothing on this platform (the Director owns the cache; GL contexts are
    // not lost).
    static void destroyInstance() {}
    static void purgeSharedTextureCache() {}
    static void reloadAllTextures() {}

    static void setETC1AlphaFileSuffix(const std::string& suffix);
    static std::string getETC1AlphaFileSuffix();

    TextureCache();
    // Releases every cached texture and drops unfinished requests. The loader
    // thread must have been joined (waitForQuit).
    ~TextureCache() override;

    // "<TextureCache | Number of textures = %d>".
    virtual std::string getDescription() const;

    // The texture of the file `path` (resolved through FileUtils), loaded on
    // first use in the default alpha pixel format; null when the name does
    // not resolve, the file does not decode or the texture refuses it.
    Texture2D* addImage(const std::string& path);
    // The texture under `key`, else a new one made from `image` and cached
    // under `key` (the image is not looked at when the key exists).
    Texture2D* addImage(Image* image, const std::string& key);

    using TextureCallback = std::function<void(Texture2D*)>;
    // addImageAsync(path, callback, path).
    virtual void addImageAsync(const std::string& path, const TextureCallback& callback);
    // A cached texture or a missing file answers at once; otherwise the file
    // is queued for the loader thread and `callback` (may be empty) runs on
    // the kite thread in a later frame's scheduler update.
    void addImageAsync(const std::string& path, const TextureCallback& callback, const std::string& callbackKey);
    // Drops the callbacks of the pending requests made with `callbackKey` (the
    // files still load and are cached).
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    // The texture under `key`, else under the key's full path; null.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key of a cached texture; empty when it is not cached.
    std::string getTextureFilePath(Texture2D* texture) const;

    // Decodes the file again into the cached texture (its GL texture is
    // replaced), or loads it when not cached. False when it does not resolve,
    // decode or upload.
    bool reloadTexture(const std::string& fileName);
    // Re-initialises the texture cached under srcName from the file dstName
    // and moves it to dstName's full path (a texture cached there before is
    // released). Nothing changes when srcName is not cached or dstName does
    // not decode.
    void renameTextureWithKey(const std::string& srcName, const std::string& dstName);

    void removeAllTextures();
    // Drops every texture only the cache holds.
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);

    // Stops and joins the loader thread (requests it has not taken stay
    // unfinished). A later request starts a new one.
    void waitForQuit();

    // One line per texture, "\"key\" rc=.. id=.. w x h @ bpp bpp => KB KB",
    // then the total; sizes in 64 bits.
    std::string getCachedTextureInfo() const;

    // Records the cap insets of a nine-patch image on the texture.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

private:
    struct AsyncStruct;

    void addImageAsyncCallBack(float dt);
    void completeRequest(AsyncStruct* request);
    void startLoaderIfNeeded();
    static void loaderMain(void* self);
    void loadImage();
    void attachETC1Alpha(Texture2D* texture, Image* alphaImage);

    std::unique_ptr<COSAThread> _loadingThread;
    // Kite thread only: every request from submission until completed.
    std::deque<AsyncStruct*> _requestList;
    // Kite thread → loader, under _requestMutex.
    std::deque<AsyncStruct*> _requestQueue;
    // Loader → kite thread, under _responseMutex.
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    std::atomic<bool> _needQuit{false};
    int _asyncRefCount = 0;
    // The scheduler addImageAsyncCallBack runs on while requests are pending
    // (retained then).
    Scheduler* _callbackScheduler = nullptr;
    std::unordered_map<std::string, Texture2D*> _textures;

    static std::string s_etc1AlphaFileSuffix;
};

} // namespace kite2d
