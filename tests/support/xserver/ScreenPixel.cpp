/*
 * Has ImageMagick's import print a one-pixel crop of the root window as text and cuts the colour
 * out of its brackets.
 */
#include "support/xserver/ScreenPixel.h"

#include <cstdio>

namespace vltest {

std::string ScreenPixel(int x, int y) {
    const std::string command =
        "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    // A header line, then "0,0: (r,g,b)  #RRGGBB  srgb(r,g,b)".
    const auto open = out.find('(', out.find('\n'));
    const auto close = out.find(')', open);
    // A failed command leaves no output, and each find passes npos on to here.
    if (open == std::string::npos || close == std::string::npos)
        return "";
    // Spaces are removed, so "18, 52, 86" becomes "18,52,86".
    std::string clean;
    for (char c : out.substr(open + 1, close - open - 1))
        if (c != ' ')
            clean += c;
    return clean;
}

} // namespace vltest
