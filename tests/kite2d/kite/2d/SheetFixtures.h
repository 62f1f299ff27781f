#pragma once
// Property lists for the sprite-sheet and animation tests, written at test
// time by Debian's python3 with plistlib from a Python literal, and PNG
// pictures drawn by Pillow.

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kitetest {

// Writes `literal` (a Python expression) as an XML property list to `name`
// in `dir`; returns its path ("" when python failed, with a test failure).
inline std::string writePlist(const vltest::TempDir& dir, const std::string& name, const std::string& literal) {
    const std::string path = dir.File(name);
    const std::string script = dir.WriteFile(name + ".py", "import plistlib, sys\nvalue = " + literal +
                                                               "\nwith open(sys.argv[1], 'wb') as f:\n"
                                                               "    plistlib.dump(value, f, fmt=plistlib.FMT_XML)\n");
    std::string output;
    if (!vltest::RunCommand(std::string(vltest::kSystemPython) + " " + script + " " + path + " 2>&1", &output)) {
        ADD_FAILURE() << "plistlib could not write " << name << ":\n" << output;
        return std::string();
    }
    return path;
}

// Runs a Python snippet with Pillow imported as Image and ImageDraw; true
// when it exited 0.
inline bool runPillow(const vltest::TempDir& dir, const std::string& name, const std::string& body) {
    const std::string script =
        dir.WriteFile(name + ".py", "from PIL import Image, ImageDraw\nimport sys\n" + body + "\n");
    std::string output;
    const bool ok = vltest::RunCommand(std::string(vltest::kSystemPython) + " " + script + " 2>&1", &output);
    if (!ok)
        ADD_FAILURE() << "Pillow script " << name << " failed:\n" << output;
    return ok;
}

} // namespace kitetest
