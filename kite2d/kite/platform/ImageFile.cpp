// Loading an Image from a file through FileUtils.

#include "kite/platform/Image.h"

#include "kite/platform/FileUtils.h"
#include "kite/platform/ImageLog.h"

namespace kite2d {

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) {
        imagelog::refused("%s: no file utilities", path.c_str());
        return false;
    }
    _filePath = files->fullPathForFilename(path);
    const Data data = files->getDataFromFile(_filePath);
    if (data.isNull()) {
        imagelog::refused("%s: nothing could be read", path.c_str());
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

// Runs on the texture loader's thread: the path is already full, so nothing
// is resolved through the kite thread's search lists.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath) {
    _filePath = fullpath;
    FileUtils* files = FileUtils::getInstance();
    const Data data = files ? files->getDataFromFile(fullpath) : Data();
    if (data.isNull()) {
        imagelog::refused("%s: nothing could be read", fullpath.c_str());
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

} // namespace kite2d
