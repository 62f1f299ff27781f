#pragma once
// kite2d::FileUtilsLinux: the platform half of FileUtils on Linux, in place
// of the macOS subclass (bundle resources, the user's Library folders and the
// platform's property lists). FileUtils::getInstance makes it.
//
// Relative names live in the resource folder: by default "Resources" beside
// the executable, or the executable's own folder (PlatformPaths.h), or
// wherever setResourceDirectory points. A relative lookup never leaves that
// folder: a name whose ".." components climb above it is not found.
// Absolute paths go straight to the file system.
//
// Writable places: getWritablePath is the per-user cache folder
// ($XDG_CACHE_HOME/vortelune/), getWritablePermanentPath the per-user data
// folder ($XDG_DATA_HOME/vortelune/); both are made when missing.
//
// Property lists are XML (PropertyListXml.h). Kite thread, except the
// operations FileUtils.h names for absolute paths.

#include "kite/platform/FileUtils.h"

namespace kite2d {

class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    // The asynchronous overloads stay visible beside the overrides below.
    using FileUtils::createDirectory;
    using FileUtils::removeDirectory;

    // Replaces the folder relative names are looked up in (an absolute path;
    // "/" is appended when missing). Empties the full-path cache. Kite thread.
    void setResourceDirectory(const std::string& directory);
    const std::string& getResourceDirectory() const { return _resourceDirectory; }

    std::string getWritablePath() const override;
    std::string getWritablePermanentPath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

    // mkdir -p; true when the path is a directory afterwards.
    bool createDirectory(const std::string& dirPath) override;
    // Removes the tree, contents first, never following a symbolic link.
    // Stops at the first entry it cannot remove (logged), which leaves that
    // entry and the ones not visited yet, and answers false.
    bool removeDirectory(const std::string& dirPath) override;

protected:
    bool isFileExistInternal(const std::string& filename) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    void valueMapCompact(ValueMap& valueMap) override;
    void valueVectorCompact(ValueVector& valueVector) override;

private:
    // The resource `filename` in the sub-folder `directory` of the resource
    // folder, or "" when there is none (or the name climbs out).
    std::string pathForResource(const std::string& filename, const std::string& directory) const;

    std::string _resourceDirectory;
};

} // namespace kite2d
