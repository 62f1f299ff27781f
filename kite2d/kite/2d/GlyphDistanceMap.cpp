#include "kite/2d/GlyphDistanceMap.h"

#include <algorithm>
#include <cmath>

namespace kite2d {

namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
constexpr double kEpsilon = 1e-3;

// The gradient of the coverage at pixels on the edge (values strictly
// between 0 and 1), from a 3 x 3 kernel, normalised; zero elsewhere and on
// the border.
void coverageGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy) {
    gx.assign(img.size(), 0.0);
    gy.assign(img.size(), 0.0);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            if (img[k] <= 0.0 || img[k] >= 1.0)
                continue;
            const double ax = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                              kSqrt2 * img[k + 1] + img[k + w + 1];
            const double ay = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                              kSqrt2 * img[k + w] + img[k + w + 1];
            const double length = ax * ax + ay * ay;
            if (length > 0.0) {
                const double l = std::sqrt(length);
                gx[k] = ax / l;
                gy[k] = ay / l;
            }
        }
    }
}

// Distance from a pixel's centre to the edge through it, for coverage a
// and edge direction (gx, gy): the area-to-distance relation of a straight
// edge crossing a unit square.
double edgeDistance(double gx, double gy, double a) {
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / length);
    gy = std::fabs(gy / length);
    if (gx < gy)
        std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

struct Transform {
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    std::vector<short> offX, offY; // from each pixel to the edge pixel it is nearest
    std::vector<double> dist;

    // Distance of pixel-to-edge offset (dx, dy) whose edge pixel is found
    // from neighbour c with its own offset (cx, cy).
    double through(int c, int cx, int cy, int dx, int dy) const {
        const int closest = c - cx - cy * w;
        double a = img[closest];
        if (a > 1.0)
            a = 1.0;
        if (a < 0.0)
            a = 0.0;
        if (a == 0.0)
            return kFar;
        const double di = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        const double df = di == 0.0 ? edgeDistance(gx[closest], gy[closest], a) : edgeDistance(dx, dy, a);
        return di + df;
    }

    // Tries neighbour c, displaced (sx, sy) from pixel i.
    bool relax(int i, int c, int sx, int sy) {
        const int cx = offX[c];
        const int cy = offY[c];
        const int nx = cx + sx;
        const int ny = cy + sy;
        const double candidate = through(c, cx, cy, nx, ny);
        if (candidate < dist[i] - kEpsilon) {
            offX[i] = static_cast<short>(nx);
            offY[i] = static_cast<short>(ny);
            dist[i] = candidate;
            return true;
        }
        return false;
    }
};

} // namespace

std::vector<double> edgeDistanceTransform(const std::vector<double>& image, int w, int h) {
    std::vector<double> gx, gy;
    coverageGradient(image, w, h, gx, gy);
    Transform t{image, gx, gy, w, {}, {}, {}};
    const size_t n = static_cast<size_t>(w) * h;
    t.offX.assign(n, 0);
    t.offY.assign(n, 0);
    t.dist.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (image[i] <= 0.0)
            t.dist[i] = kFar;
        else if (image[i] < 1.0)
            t.dist[i] = edgeDistance(gx[i], gy[i], image[i]);
        else
            t.dist[i] = 0.0;
    }
    if (w < 1 || h < 1)
        return t.dist;

    // Raster scans down then up, each row both ways, until a pass changes
    // nothing. Offsets grow away from the edge: (sx, sy) is how far pixel i
    // lies from the neighbour consulted (x right, y down).
    bool changed = true;
    while (changed) {
        changed = false;
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            for (int x = 0; x < w; ++x, ++i) {
                if (t.dist[i] <= 0.0)
                    continue;
                if (x > 0) {
                    changed |= t.relax(i, i - 1, 1, 0);
                    changed |= t.relax(i, i - w - 1, 1, 1);
                }
                changed |= t.relax(i, i - w, 0, 1);
                if (x < w - 1)
                    changed |= t.relax(i, i - w + 1, -1, 1);
            }
            i = y * w + w - 2;
            for (int x = w - 2; x >= 0; --x, --i)
                if (t.dist[i] > 0.0)
                    changed |= t.relax(i, i + 1, -1, 0);
        }
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            for (int x = w - 1; x >= 0; --x, --i) {
                if (t.dist[i] <= 0.0)
                    continue;
                if (x < w - 1) {
                    changed |= t.relax(i, i + 1, -1, 0);
                    changed |= t.relax(i, i + w + 1, -1, -1);
                }
                changed |= t.relax(i, i + w, 0, -1);
                if (x > 0)
                    changed |= t.relax(i, i + w - 1, 1, -1);
            }
            i = y * w + 1;
            for (int x = 1; x < w; ++x, ++i)
                if (t.dist[i] > 0.0)
                    changed |= t.relax(i, i - 1, 1, 0);
        }
    }
    for (double& d : t.dist)
        d = std::max(d, 0.0);
    return t.dist;
}

std::vector<uint8_t> makeGlyphDistanceMap(const uint8_t* coverage, int width, int height, int spread) {
    if (!coverage || width <= 0 || height <= 0 || spread < 0)
        return {};
    const int w = width + 2 * spread;
    const int h = height + 2 * spread;
    std::vector<double> data(static_cast<size_t>(w) * h, 0.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[static_cast<size_t>(y + spread) * w + x + spread] =
                coverage[static_cast<size_t>(y) * width + x] / 255.0;

    const std::vector<double> outside = edgeDistanceTransform(data, w, h);
    for (double& v : data)
        v = 1.0 - v;
    const std::vector<double> inside = edgeDistanceTransform(data, w, h);

    std::vector<uint8_t> out(data.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        out[i] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

} // namespace kite2d
