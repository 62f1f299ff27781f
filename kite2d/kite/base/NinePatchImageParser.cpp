/*
 * Finds the stretchable area of a nine-patch image by scanning the alpha of its border pixels, and
 * offers this to the renderer through a reader interface. parseCapInset drives the work: canRead
 * checks the image and frame, two margin scans find the marked runs, and the result is scaled from
 * pixels to points. The scans do no bounds checks of their own, so they must run only after
 * canRead has returned true.
 */
#include "kite/base/NinePatchImageParser.h"

#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/platform/Image.h"
#include "kite/renderer/NinePatchCapInsetReader.h"

#include <cmath>

namespace kite2d {

namespace {

constexpr char kSuffix[] = ".9.png";
// sizeof counts the terminating null, hence the minus one: 6 characters.
constexpr size_t kSuffixLength = sizeof kSuffix - 1;
constexpr int kBytesPerPixel = 4;

// Keeps no state: each call builds a temporary parser on the stack, so one shared instance can
// serve all callers.
class ParserReader : public NinePatchCapInsetReader {
public:
    bool isNinePatchImage(const std::string& path) const override {
        return NinePatchImageParser::isNinePatchImage(path);
    }
    Rect parseCapInset(Image* image) const override { return NinePatchImageParser(image).parseCapInset(); }
    Rect parseSpriteFrameCapInset(Image* image, const Rect& rectInPixels, bool rotated) const override {
        return NinePatchImageParser(image, rectInPixels, rotated).parseCapInset();
    }
};

} // namespace

NinePatchCapInsetReader& ninePatchImageParserReader() {
    // Constructed on the first call, so the reader is usable even from another file's static
    // initialisation.
    static ParserReader reader;
    return reader;
}

NinePatchImageParser::NinePatchImageParser() : _imageFrame(Rect::ZERO) {}

// A null image is accepted here and gives a zero frame; parseCapInset then returns zero insets
// because canRead fails.
NinePatchImageParser::NinePatchImageParser(Image* image)
    : _image(image),
      _imageFrame(image != nullptr
                      ? Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()))
                      : Rect::ZERO) {}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated) {}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated) {
    _image = image;
    _imageFrame = frame;
    _isRotated = rotated;
}

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath) {
    // The size test comes first because the subtraction would wrap for a shorter name. "a.9.png"
    // has 7 characters and passes, while ".9.png" alone has 6 and does not.
    return filepath.size() > kSuffixLength &&
           filepath.compare(filepath.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

// Columns the frame covers in the image as stored. A rotated frame of size 30 x 50 covers 50
// columns and 30 rows.
int NinePatchImageParser::getFrameWidth() const {
    return static_cast<int>(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
}

int NinePatchImageParser::getFrameHeight() const {
    return static_cast<int>(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
}

int NinePatchImageParser::getPixelOriginOffset(Direction direction) const {
    int x = static_cast<int>(_imageFrame.origin.x);
    const int y = static_cast<int>(_imageFrame.origin.y);
    // A rotated frame has its vertical marks in the last column it covers, not the first. For
    // origin x 10 and size.height 50 that is column 59.
    if (direction == Direction::VERTICAL && _isRotated)
        x += static_cast<int>(_imageFrame.size.height) - 1;
    return (y * _image->getWidth() + x) * kBytesPerPixel;
}

// The image is RGBA8888 with all its pixels, and the frame as laid out lies
// inside it (an empty or negative frame reads nothing and is fine).
bool NinePatchImageParser::canRead() const {
    // A missing image or missing pixels gives no log line, unlike the failures below.
    if (_image == nullptr || _image->getData() == nullptr)
        return false;
    const int width = _image->getWidth();
    const int height = _image->getHeight();
    // Widening to ssize_t before multiplying keeps the byte count from overflowing int for large
    // images.
    if (_image->getRenderFormat() != TexturePixelFormat::RGBA8888 || width <= 0 || height <= 0 ||
        _image->getDataLen() < static_cast<ssize_t>(width) * height * kBytesPerPixel) {
        kite2d::log("NinePatchImageParser: the image is not RGBA8888; no cap insets read");
        return false;
    }
    const float x = _imageFrame.origin.x;
    const float y = _imageFrame.origin.y;
    const int frameWidth = getFrameWidth();
    const int frameHeight = getFrameHeight();
    // The comparisons with x and y come before their casts to int, so only values within the
    // image's dimensions are converted.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(_imageFrame.size.width) ||
        !std::isfinite(_imageFrame.size.height) || x < 0 || y < 0 || x >= width || y >= height ||
        static_cast<int>(x) + frameWidth > width || static_cast<int>(y) + frameHeight > height) {
        kite2d::log("NinePatchImageParser: frame (%g, %g, %g, %g) does not lie inside the %d x %d image", x, y,
                    _imageFrame.size.width, _imageFrame.size.height, width, height);
        return false;
    }
    return true;
}

// Walks length pixels along one border and returns the marked run as (start, end), with end being
// the first clear pixel after it. Alphas 0, 0, 255, 255, 0 give (2, 4).
Vec2 NinePatchImageParser::parseMargin(Direction direction, int length) const {
    if (length <= 0)
        return Vec2::ZERO;
    const unsigned char* data = _image->getData();
    // Distance in bytes between neighbouring pixels of the scan: one pixel along a row, a whole
    // image row down a column.
    const int step = direction == Direction::HORIZONTAL ? kBytesPerPixel : _image->getWidth() * kBytesPerPixel;
    const unsigned char* alpha = data + getPixelOriginOffset(direction) + 3;
    // Starting from the first pixel's own alpha means that a run beginning at pixel 0 causes no
    // change there, and start rightly stays 0.
    unsigned char previous = alpha[0];
    int start = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned char current = alpha[static_cast<ptrdiff_t>(i) * step];
        if (current != previous) {
            if (current != 0) {
                start = i;
            } else {
                // Only the first run counts; marks after it are not looked at.
                return Vec2(static_cast<float>(start), static_cast<float>(i));
            }
        }
        previous = current;
    }
    // No clear pixel followed a mark: the border is unmarked, or the run goes on to the last
    // pixel.
    return Vec2(static_cast<float>(start), 0.0f);
}

Vec2 NinePatchImageParser::parseHorizontalMargin() const { return parseMargin(Direction::HORIZONTAL, getFrameWidth()); }

Vec2 NinePatchImageParser::parseVerticalMargin() const { return parseMargin(Direction::VERTICAL, getFrameHeight()); }

Rect NinePatchImageParser::parseCapInset() const {
    if (!canRead())
        return Rect::ZERO;
    const Vec2 h = parseHorizontalMargin();
    const Vec2 v = parseVerticalMargin();
    Rect insets;
    if (_isRotated)
        insets = Rect(v.y, _imageFrame.size.height - h.y, v.y - v.x, h.y - h.x);
    else
        insets = Rect(h.x, v.x, h.y - h.x, v.y - v.x);
    const Director* director = Director::getInstance();
    const float scale = director != nullptr ? director->getContentScaleFactor() : 1.0f;
    // With a scale factor of 2, an inset origin of 10 pixels becomes 5 points. The test for a
    // positive scale also prevents division by zero.
    if (scale > 0 && scale != 1.0f)
        insets = Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                      insets.size.height / scale);
    return insets;
}

} // namespace kite2d
