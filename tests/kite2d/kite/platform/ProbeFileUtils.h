#pragma once
// A FileUtils whose platform half is a fake: a set of paths that "exist",
// and a record of every existence probe, so tests can count look-ups and see
// their order. Everything above the probe is the real FileUtils code.

#include "kite/platform/FileUtils.h"

#include <set>
#include <string>
#include <vector>

namespace kitetest {

class ProbeFileUtils : public kite2d::FileUtils {
public:
    ProbeFileUtils() { init(); }

    std::set<std::string> existing;
    mutable std::vector<std::string> probes;

    std::string getWritablePath() const override { return "/fake/writable/"; }

    // The cache, for assertions on what it holds.
    const std::unordered_map<std::string, std::string>& cache() const { return _fullPathCache; }

    using kite2d::FileUtils::getFullPathForDirectoryAndFilename;
    using kite2d::FileUtils::getPathForFilename;

protected:
    bool isFileExistInternal(const std::string& path) const override {
        probes.push_back(path);
        return existing.count(path) != 0;
    }
};

} // namespace kitetest
