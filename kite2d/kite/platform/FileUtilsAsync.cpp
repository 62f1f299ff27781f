// The asynchronous forms of the file operations. Called on the kite thread;
// each resolves what must be resolved here, then hands the synchronous form
// to the async task pool's file worker. The result comes back through the
// pool's completion callback, which the pool posts to the kite-thread queue
// it was bound to on the kite thread: the worker never looks for the
// Director, which may be gone by the time an operation ends.
#include "kite/platform/FileUtils.h"

#include "kite/base/AsyncTaskPool.h"
#include "kite/platform/FileUtilsInstance.h"

#include <climits>
#include <unistd.h>
#include <vector>

namespace kite2d {
namespace {

// `path` made absolute against the current directory, "" when it cannot be.
std::string underCurrentDirectory(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        return std::string();
    }
    std::string directory(buffer.data());
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory + path;
}

} // namespace

void FileUtils::runOffthread(std::function<void()> work, std::function<void()> deliver) {
    AsyncTaskPool::TaskCallBack completion;
    if (deliver) {
        completion = [deliver = std::move(deliver)](void*) { deliver(); };
    }
    // A pool that is shutting down refuses the task: nothing runs and no
    // callback comes, as for the operations its shutdown drops.
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, std::move(completion), nullptr,
                                          [work = std::move(work)]() {
                                              // Keeps destroyInstance from deleting the instance the
                                              // operation is using.
                                              std::lock_guard<std::recursive_mutex> guard(FileUtilsInstance::lock());
                                              work();
                                          });
}

void FileUtils::getStringFromFile(const std::string& path, std::function<void(std::string)> callback) {
    performOperationOffthread<std::string>(
        [fullPath = fullPathForFilename(path)](FileUtils* fu) { return fu->getStringFromFile(fullPath); },
        std::move(callback));
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback) {
    performOperationOffthread<Data>(
        [fullPath = fullPathForFilename(filename)](FileUtils* fu) { return fu->getDataFromFile(fullPath); },
        std::move(callback));
}

void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        [dataStr = std::move(dataStr), fullPath](FileUtils* fu) { return fu->writeStringToFile(dataStr, fullPath); },
        std::move(callback));
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) {
    // Shared so the task stays copyable (std::function) without copying the
    // bytes again.
    auto bytes = std::make_shared<Data>(std::move(data));
    performOperationOffthread<bool>([bytes, fullPath](FileUtils* fu) { return fu->writeDataToFile(*bytes, fullPath); },
                                    std::move(callback));
}

void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback) {
    auto map = std::make_shared<ValueMap>(std::move(dict));
    performOperationOffthread<bool>([map, fullPath](FileUtils* fu) { return fu->writeValueMapToFile(*map, fullPath); },
                                    std::move(callback));
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback) {
    auto list = std::make_shared<ValueVector>(std::move(vecData));
    performOperationOffthread<bool>(
        [list, fullPath](FileUtils* fu) { return fu->writeValueVectorToFile(*list, fullPath); }, std::move(callback));
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        [fullPath = fullPathForFilename(filename)](FileUtils* fu) { return fu->isFileExist(fullPath); },
        std::move(callback));
}

void FileUtils::isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback) {
    // A relative directory would be searched for on the worker, through the
    // search lists and the cache that belong to this thread: search now.
    const std::string directory = isAbsolutePath(fullPath) ? fullPath : resolveDirectory(fullPath);
    performOperationOffthread<bool>(
        [directory](FileUtils* fu) { return !directory.empty() && fu->isDirectoryExist(directory); },
        std::move(callback));
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
    std::string directory = dirPath;
    if (!dirPath.empty() && !isAbsolutePath(dirPath)) {
        directory = resolveDirectory(dirPath);
        if (directory.empty()) {
            directory = underCurrentDirectory(dirPath);
        }
    }
    performOperationOffthread<bool>(
        [directory](FileUtils* fu) { return !directory.empty() && fu->createDirectory(directory); },
        std::move(callback));
}

void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>([dirPath](FileUtils* fu) { return fu->removeDirectory(dirPath); },
                                    std::move(callback));
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        [fullPath = fullPathForFilename(filepath)](FileUtils* fu) { return fu->removeFile(fullPath); },
        std::move(callback));
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        [path, oldname, name](FileUtils* fu) { return fu->renameFile(path, oldname, name); }, std::move(callback));
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        [oldfullpath, newfullpath](FileUtils* fu) { return fu->renameFile(oldfullpath, newfullpath); },
        std::move(callback));
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(long)> callback) {
    performOperationOffthread<long>(
        [fullPath = fullPathForFilename(filepath)](FileUtils* fu) { return fu->getFileSize(fullPath); },
        std::move(callback));
}

} // namespace kite2d
