/*
 * Maps keys, mostly full paths, to textures and holds one reference to each. A synchronous load
 * decodes and creates the texture in the call. An asynchronous one queues a request for a single
 * loader thread, which only decodes; a scheduled callback on the kite thread then collects the
 * response, creates the texture, caches it and runs the caller's callback. The request and
 * response queues are shared under a mutex each, while the texture map and the list of outstanding
 * requests belong to the kite thread and have no lock. The loader must be stopped before the cache
 * is destroyed.
 */
#include "kite/renderer/TextureCache.h"

#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/renderer/NinePatchCapInsetReader.h"
#include "kite/renderer/Texture2D.h"

#include "log/QVLog.h"
#include "osa/OSAThread.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace kite2d {

// Appended to the whole file name, extension included: "hero.pkm" looks for "hero.pkm@alpha". An
// empty suffix turns the companion lookup off.
std::string TextureCache::s_etc1AlphaFileSuffix = "@alpha";

// One asynchronous load. Made and destroyed on the kite thread; between its
// hand-over to the loader and its return through the response queue only the
// loader touches the images and the success flag.
struct TextureCache::AsyncStruct {
    // Both images are made up front, even if no companion file exists, so the loader has objects
    // to fill and creates none. A companion that was not loaded is recognised later by its type
    // and data.
    AsyncStruct(const std::string& fullPath, const TextureCallback& callback, const std::string& callbackKey,
                Texture2D::PixelFormat pixelFormat, const std::string& alphaSuffix)
        : filename(fullPath), callback(callback), callbackKey(callbackKey), image(new Image()), imageAlpha(new Image()),
          pixelFormat(pixelFormat), alphaSuffix(alphaSuffix) {}
    ~AsyncStruct() {
        image->release();
        imageAlpha->release();
    }
    // A copy would release the same two images a second time.
    AsyncStruct(const AsyncStruct&) = delete;
    AsyncStruct& operator=(const AsyncStruct&) = delete;

    std::string filename;
    // Emptied by the unbind methods while the load may be running; the loader does not read it.
    TextureCallback callback;
    std::string callbackKey;
    // Heap objects like every Ref; made and released on the kite thread.
    Image* image;
    Image* imageAlpha;
    // Fixed when the request is made, so a later change of the default does not affect a load
    // under way.
    Texture2D::PixelFormat pixelFormat;
    // The ETC1 companion suffix at request time, so the loader never reads
    // the kite thread's setting.
    std::string alphaSuffix;
    bool loadSuccess = false;
};

TextureCache* TextureCache::getInstance() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getTextureCache() : nullptr;
}

void TextureCache::setETC1AlphaFileSuffix(const std::string& suffix) { s_etc1AlphaFileSuffix = suffix; }

std::string TextureCache::getETC1AlphaFileSuffix() { return s_etc1AlphaFileSuffix; }

TextureCache::TextureCache() { _textures.max_load_factor(1.0f); }

TextureCache::~TextureCache() {
    if (_loadingThread != nullptr) {
        // Destroyed without waitForQuit: stop the loader rather than leave it
        // running on a freed cache.
        waitForQuit();
    }
    // Gives back the cache's reference; a texture retained elsewhere lives on.
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
    // Requests the loader never finished (waitForQuit came first); the
    // loader has been joined, so both queues are the kite thread's now.
    for (AsyncStruct* request : _requestList)
        delete request;
    _requestList.clear();
    // The queues hold the same pointers as _requestList, whose loop has already deleted them, so
    // they are just emptied here.
    _requestQueue.clear();
    _responseQueue.clear();
    // Still set when loads were outstanding. The scheduled callback must go before the object it
    // points to does.
    if (_callbackScheduler != nullptr) {
        _callbackScheduler->unschedule(KT_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
        _callbackScheduler->release();
        _callbackScheduler = nullptr;
    }
}

std::string TextureCache::getDescription() const {
    return StringUtils::format("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

// ---- synchronous loads

void TextureCache::attachETC1Alpha(Texture2D* texture, Image* alphaImage) {
    auto* alphaTexture = new Texture2D();
    if (alphaTexture->initWithImage(alphaImage))
        texture->setAlphaTexture(alphaTexture);
    // Gives back the reference that new created, whether or not the texture was attached.
    alphaTexture->release();
}

// The returned texture belongs to the cache, so a caller that keeps it must retain it. Null means
// the path did not resolve, or the file could not be decoded or turned into a texture; nothing is
// cached then, and a later call tries again.
Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty())
        return nullptr;
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end())
        return cached->second;

    auto* image = new Image();
    if (!image->initWithImageFile(fullPath)) {
        image->release();
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        image->release();
        return nullptr;
    }
    // The map takes over the reference from new, so there is no retain here and no release at the
    // end.
    _textures.emplace(fullPath, texture);

    const std::string alphaPath = path + s_etc1AlphaFileSuffix;
    if (image->getFileType() == Image::Format::ETC && !s_etc1AlphaFileSuffix.empty() &&
        FileUtils::getInstance()->isFileExist(alphaPath)) {
        auto* alphaImage = new Image();
        // A companion that fails to decode is ignored; the main texture is still cached and
        // returned.
        if (alphaImage->initWithImageFile(alphaPath))
            attachETC1Alpha(texture, alphaImage);
        alphaImage->release();
    }

    parseNinePatchImage(image, texture, path);
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    // The key is used as given, without path resolution. The lookup comes before the null check,
    // so a null image still finds a texture already stored under the key.
    const auto cached = _textures.find(key);
    if (cached != _textures.end())
        return cached->second;
    if (image == nullptr)
        return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (image == nullptr || texture == nullptr)
        return;
    const NinePatchCapInsetReader& reader = ninePatchCapInsetReader();
    if (reader.isNinePatchImage(path))
        texture->addSpriteFrameCapInset(nullptr, reader.parseCapInset(image));
}

// ---- asynchronous loads

void TextureCache::addImageAsync(const std::string& path, const TextureCallback& callback) {
    // The path as passed, not the resolved one, becomes the key for unbindImageAsync.
    addImageAsync(path, callback, path);
}

// The callback may run before this method returns: at once with a cached texture, or with null
// when the file is missing or the loader or scheduler is unavailable. Otherwise it runs later on
// the kite thread, so callers must be ready for both.
void TextureCache::addImageAsync(const std::string& path, const TextureCallback& callback,
                                 const std::string& callbackKey) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    const auto cached = fullPath.empty() ? _textures.end() : _textures.find(fullPath);
    if (cached != _textures.end()) {
        if (callback)
            callback(cached->second);
        return;
    }
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        if (callback)
            callback(nullptr);
        return;
    }

    startLoaderIfNeeded();
    if (_loadingThread == nullptr || !_loadingThread->Started()) {
        if (callback)
            callback(nullptr);
        return;
    }

    // The count covers requests made but not yet completed. The first one schedules the polling
    // callback, and the last one done lets it be unscheduled.
    if (_asyncRefCount == 0) {
        Director* director = Director::getInstance();
        Scheduler* scheduler = director != nullptr ? director->getScheduler() : nullptr;
        if (scheduler == nullptr) {
            if (callback)
                callback(nullptr);
            return;
        }
        scheduler->retain();
        _callbackScheduler = scheduler;
        scheduler->schedule(KT_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(fullPath, callback, callbackKey, Texture2D::getDefaultAlphaPixelFormat(),
                                    s_etc1AlphaFileSuffix);
    // The list keeps the request reachable for unbinding and for the destructor, even after the
    // loader has taken it off the queue.
    _requestList.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        // From here the loader may pick the request up, so its images and success flag must be
        // left alone until it comes back.
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

// Also restarts loading after waitForQuit; requests left in the queue are then picked up by the
// new loader.
void TextureCache::startLoaderIfNeeded() {
    if (_loadingThread != nullptr && _loadingThread->Started())
        return;
    // Cleared before the thread starts, otherwise the loader would return at its first check.
    _needQuit = false;
    _loadingThread = std::make_unique<COSAThread>();
    if (!_loadingThread->CreateThread(&TextureCache::loaderMain, this, "TextureLoader")) {
        QVLogLine(ERROR, "TextureCache: cannot start the texture loader thread");
        _loadingThread.reset();
    }
}

void TextureCache::loaderMain(void* self) { static_cast<TextureCache*>(self)->loadImage(); }

// Runs on the loader thread: decodes requests in order and hands them back.
void TextureCache::loadImage() {
    QVLogRegisterThread("TextureLoader");
    FileUtils* files = FileUtils::getInstance();
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate is checked under the lock, so a request or a quit
            // that arrives between the check and the wait is not missed.
            _sleepCondition.wait(lock, [this] { return _needQuit.load() || !_requestQueue.empty(); });
            // Quitting takes precedence over waiting requests. They stay in the queue and the
            // list.
            if (_needQuit)
                return;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // Decoding runs without a lock, so the kite thread can add requests or collect responses
        // meanwhile. Creating the texture is left to completeRequest on the kite thread.
        request->loadSuccess = request->image->initWithImageFileThreadSafe(request->filename);
        if (request->loadSuccess && request->image->getFileType() == Image::Format::ETC &&
            !request->alphaSuffix.empty()) {
            const std::string alphaPath = request->filename + request->alphaSuffix;
            // The companion's result does not touch loadSuccess, so a missing or broken one costs
            // just the alpha.
            if (files->isFileExist(alphaPath))
                request->imageAlpha->initWithImageFileThreadSafe(alphaPath);
        }

        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

// Drains every response that is ready in one call. The lock is held only while taking one off the
// queue, so the loader is not held up by texture creation or by callbacks.
void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty())
                break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // One loader works in request order, so the list's head is this one.
        if (!_requestList.empty() && _requestList.front() == request)
            _requestList.pop_front();
        else
            _requestList.erase(std::find(_requestList.begin(), _requestList.end(), request));
        completeRequest(request);
    }
    // Tested after the draining, so a request made from within a callback keeps the polling going.
    if (_asyncRefCount == 0 && _callbackScheduler != nullptr) {
        Scheduler* scheduler = _callbackScheduler;
        _callbackScheduler = nullptr;
        scheduler->unschedule(KT_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
        scheduler->release();
    }
}

void TextureCache::completeRequest(AsyncStruct* request) {
    Texture2D* texture = nullptr;
    // The same file may have been cached since the request was made. Of two requests for one path,
    // the first creates the texture; the second finds it here and its decoded image is dropped.
    const auto cached = _textures.find(request->filename);
    if (cached != _textures.end()) {
        texture = cached->second;
    } else if (request->loadSuccess) {
        auto* made = new Texture2D();
        // The creation reference passes to the map on success and is released on failure, in which
        // case the callback receives null.
        if (made->initWithImage(request->image, request->pixelFormat)) {
            parseNinePatchImage(request->image, made, request->filename);
            _textures.emplace(request->filename, made);
            if (request->imageAlpha->getFileType() == Image::Format::ETC && request->imageAlpha->getData() != nullptr)
                attachETC1Alpha(made, request->imageAlpha);
            texture = made;
        } else {
            made->release();
        }
    }

    // The callback may unbind or request more; take it out of the request first.
    TextureCallback callback = std::move(request->callback);
    // The request is gone before the callback runs; only the local copy and the texture pointer
    // are used from here on. An unbound request has an empty callback, but its texture has been
    // cached all the same.
    delete request;
    --_asyncRefCount;
    if (callback)
        callback(texture);
}

// Drops the callback of every outstanding request with this key. The loads themselves go on and
// their textures still enter the cache.
void TextureCache::unbindImageAsync(const std::string& callbackKey) {
    for (AsyncStruct* request : _requestList) {
        if (request->callbackKey == callbackKey)
            request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* request : _requestList)
        request->callback = nullptr;
}

// Stops the loader; a decode in progress finishes first, as the flag is checked between requests.
// Setting the flag outside the lock could fall between the loader's check and its sleep, and the
// notification would be lost. A second call finds no thread and does nothing more.
void TextureCache::waitForQuit() {
    {
        // Under the lock, so the loader is either before its check or asleep.
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread != nullptr) {
        COSAThread::StopThread(*_loadingThread);
        _loadingThread.reset();
    }
}

// ---- lookup and removal

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // The key is tried as given first, because textures added from an Image are stored under
    // arbitrary keys; file loads are found through the full path.
    auto it = _textures.find(key);
    if (it == _textures.end())
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return it != _textures.end() ? it->second : nullptr;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    // The map is keyed by path, so finding a texture takes a scan of all entries. An unknown
    // texture gives an empty string.
    for (const auto& entry : _textures) {
        if (entry.second == texture)
            return entry.first;
    }
    return std::string();
}

// Refills the cached texture object in place, so pointers to it held elsewhere stay valid and show
// the new content. A file not yet cached is loaded in the ordinary way.
bool TextureCache::reloadTexture(const std::string& fileName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty())
        return false;
    const auto cached = _textures.find(fullPath);
    if (cached == _textures.end())
        return addImage(fullPath) != nullptr;
    auto* image = new Image();
    // If decoding fails, the second half is not evaluated and the cached texture is left as it
    // was.
    const bool reloaded = image->initWithImageFile(fullPath) && cached->second->initWithImage(image);
    image->release();
    return reloaded;
}

// Keeps the texture object but gives it the image from dstName and that file's full path as its
// key. If srcName is not cached or dstName cannot be decoded, nothing changes.
void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName) {
    FileUtils* files = FileUtils::getInstance();
    auto it = _textures.find(srcName);
    if (it == _textures.end())
        it = _textures.find(files->fullPathForFilename(srcName));
    if (it == _textures.end())
        return;

    auto* image = new Image();
    if (image->initWithImageFile(dstName)) {
        // Held in a local because erasing the entry invalidates the iterator. The cache's
        // reference moves with the texture to its new entry, so it is neither retained nor
        // released.
        Texture2D* texture = it->second;
        texture->initWithImage(image);
        const std::string newKey = files->fullPathForFilename(dstName);
        if (newKey != it->first) {
            _textures.erase(it);
            const auto existing = _textures.find(newKey);
            if (existing != _textures.end()) {
                // The texture cached there loses its place: give back the
                // cache's reference instead of orphaning one of the two.
                if (existing->second != texture)
                    existing->second->release();
                existing->second = texture;
            } else {
                _textures.emplace(newKey, texture);
            }
        }
    }
    image->release();
}

// Textures still used elsewhere survive outside the cache; loading the same path again makes a
// second, separate texture. Outstanding asynchronous loads are not cancelled and add their results
// later.
void TextureCache::removeAllTextures() {
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means the cache holds the only reference. It is read before the release,
        // which destroys the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // erase invalidates this iterator and returns the next one, so the loop advances here
            // or in the else branch.
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (texture == nullptr)
        return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            // The release may destroy the texture; after it, only the iterator is used. Returning
            // straight after the erase avoids stepping an invalid iterator.
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

// Looks the key up as getTextureForKey does, first as given and then as a full path. An unknown
// key is ignored.
void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end())
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it == _textures.end())
        return;
    it->second->release();
    _textures.erase(it);
}

// ---- report

std::string TextureCache::getCachedTextureInfo() const {
    std::string report;
    char line[4096];
    unsigned long count = 0;
    uint64_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint64_t bpp = texture->getBitsPerPixelForFormat();
        // Widened to 64 bits before multiplying, so large textures do not overflow. A 512 x 256
        // texture at 16 bits a pixel gives 262,144 bytes, shown as 256 KB.
        const uint64_t bytes = uint64_t(texture->getPixelsWide()) * uint64_t(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        ++count;
        // snprintf cuts a line that would exceed the buffer and still terminates it, so a very
        // long path shortens its own line.
        std::snprintf(
            line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
            static_cast<unsigned long>(texture->getReferenceCount()), static_cast<unsigned long>(texture->getName()),
            static_cast<unsigned long>(texture->getPixelsWide()), static_cast<unsigned long>(texture->getPixelsHigh()),
            static_cast<long>(bpp), static_cast<unsigned long>(bytes / 1024));
        report += line;
    }
    // The total is summed in bytes and rounded once, so it can exceed the sum of the lines: two
    // textures of 1,536 bytes show 1 KB each but 3 KB together.
    std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(count), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(totalBytes) / (1024.0 * 1024.0));
    report += line;
    return report;
}

} // namespace kite2d
