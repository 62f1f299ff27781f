// AutoPolygon on PNG and JPEG files drawn by Pillow at test time and on
// Debian's own icons: the mesh must be a valid triangulation (no overlaps,
// positive triangles) covering the solid pixels, with the area shapely gives
// for the pixel mask grown by the margin and cut to the image, and it must
// be the outline's constrained Delaunay triangulation (every inner edge
// locally Delaunay, in exact arithmetic, on a triangulation shapely finds
// covers the outline once), an outline that is not simple that of its valid
// form. Non-RGBA images are converted, broken ones refused, and rectangles
// cut to the image.

#include "kite/2d/AutoPolygon.h"
#include "kite/base/Director.h"

#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>
#include <vector>

using kite2d::AutoPolygon;
using kite2d::PolygonInfo;
using kite2d::Rect;
using kite2d::Vec2;

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

std::string Python(const std::string& args, std::string* out = nullptr) {
    std::string text;
    const bool ok =
        vltest::RunCommand(std::string(vltest::kSystemPython) + " " + VL_AUTOPOLYGON_REFERENCE_PY + " " + args, &text);
    if (out)
        *out = text;
    return ok ? "" : "reference script failed: " + args + "\n" + text;
}

struct Oracle {
    double sum = 0, unionArea = 0, overlap = 0, uncovered = 0, expected = 0;
    int valid = 0;
};

// What shapely and exact arithmetic say of a mesh as the constrained
// Delaunay triangulation of an outline (of its valid form when the outline
// is not simple).
struct DelaunayOracle {
    int triangles = 0;
    int expected = -1; // without new vertices: n + 2h - 2 for each part
    int vertices = 0;
    int steiner = -1; // corners that are not vertices of the (valid) outline
    double symdiff = -1, overlap = -1;
    int violations = -1;
    int repaired = -1; // the outline was not simple
    std::string text;
};

class AutoPolygonTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (kite2d::Director* d = kite2d::Director::getInstance())
            d->setContentScaleFactor(1.0f);
    }

    std::string Draw(const std::string& shape, const std::string& mode, const std::string& ext = "png") {
        const std::string path = dir.File(shape + "-" + mode + "." + ext);
        const std::string err =
            Python("draw " + path + " " + shape + " " + mode + " " + std::to_string(kW) + " " + std::to_string(kH));
        EXPECT_EQ(err, "");
        return path;
    }

    // Writes the mesh's triangles and asks shapely about them.
    Oracle Check(const std::string& png, const PolygonInfo& info, float eps) {
        const std::string tris = dir.File("tris.txt");
        std::ofstream f(tris);
        const auto& t = info.triangles;
        for (int i = 0; i < t.indexCount; ++i) {
            const auto& v = t.verts[t.indices[i]].vertices;
            f << v.x << " " << v.y << "\n";
        }
        f.close();
        std::string out;
        EXPECT_EQ(Python("check " + png + " " + tris + " " + std::to_string(eps), &out), "");
        Oracle o;
        std::istringstream in(out);
        in >> o.sum >> o.unionArea >> o.overlap >> o.uncovered >> o.expected >> o.valid;
        return o;
    }

    // Writes the outline and the mesh's triangles and asks the reference.
    DelaunayOracle CheckDelaunay(const std::vector<Vec2>& outline, const PolygonInfo& info) {
        const std::string outlineFile = dir.File("outline.txt");
        const std::string trisFile = dir.File("delaunay-tris.txt");
        {
            std::ofstream f(outlineFile);
            f << std::setprecision(9);
            for (const Vec2& p : outline)
                f << p.x << " " << p.y << "\n";
            std::ofstream t(trisFile);
            t << std::setprecision(9);
            for (int i = 0; i < info.triangles.indexCount; ++i) {
                const auto& v = info.triangles.verts[info.triangles.indices[i]].vertices;
                t << v.x << " " << v.y << "\n";
            }
        }
        DelaunayOracle o;
        EXPECT_EQ(Python("delaunay " + outlineFile + " " + trisFile, &o.text), "");
        std::istringstream in(o.text);
        in >> o.triangles >> o.expected >> o.vertices >> o.steiner >> o.symdiff >> o.overlap >> o.violations >>
            o.repaired;
        return o;
    }

    static void ExpectConstrainedDelaunay(const DelaunayOracle& o) {
        EXPECT_EQ(o.triangles, o.expected) << "n vertices and h holes make n + 2h - 2 triangles";
        EXPECT_EQ(o.steiner, 0) << "corners that are not outline vertices";
        EXPECT_LT(o.symdiff, 1e-3) << "the triangles do not cover the outline exactly";
        EXPECT_LT(o.overlap, 1e-3) << "triangles overlap";
        EXPECT_EQ(o.violations, 0) << "not the constrained Delaunay triangulation:\n" << o.text;
    }

    // Indices in range, every triangle counter-clockwise and not flat,
    // texture coordinates inside the image.
    static void ExpectWellFormed(const PolygonInfo& info) {
        const auto& t = info.triangles;
        ASSERT_GT(t.indexCount, 0);
        ASSERT_EQ(t.indexCount % 3, 0);
        ASSERT_TRUE(info.isVertsOwner);
        for (int i = 0; i < t.indexCount; ++i)
            ASSERT_LT(t.indices[i], t.vertCount) << "index " << i;
        for (int i = 0; i < t.indexCount; i += 3) {
            const auto& a = t.verts[t.indices[i]].vertices;
            const auto& b = t.verts[t.indices[i + 1]].vertices;
            const auto& c = t.verts[t.indices[i + 2]].vertices;
            const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            EXPECT_GT(cross, 0.0) << "triangle " << i / 3 << " is clockwise or flat";
        }
        for (int i = 0; i < t.vertCount; ++i) {
            const auto& uv = t.verts[i].texCoords;
            EXPECT_TRUE(uv.u >= -1e-5f && uv.u <= 1.00001f && uv.v >= -1e-5f && uv.v <= 1.00001f)
                << "vertex " << i << " uv (" << uv.u << ", " << uv.v << ")";
        }
    }

    vltest::TempDir dir{"autopolygon"};
};

struct ShapeCase {
    const char* shape;
    const char* mode;
    const char* ext;
    float epsilon;
    // Relative area tolerance: the simplification's chords lose up to
    // epsilon along the outline before the margin grows it back.
    double tolerance;
};

class AutoPolygonShapes : public AutoPolygonTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(AutoPolygonShapes, TriangulationMatchesTheGrownPixelMask) {
    const ShapeCase& c = GetParam();
    const std::string file = Draw(c.shape, c.mode, c.ext);
    AutoPolygon ap(file);
    ASSERT_TRUE(ap.isValid());
    PolygonInfo info = ap.generateTriangles(Rect::ZERO, c.epsilon, 0.05f);
    ExpectWellFormed(info);
    EXPECT_TRUE(info.rect.equals(Rect(0, 0, kW, kH)));
    EXPECT_EQ(info.filename, file);

    const Oracle o = Check(file, info, c.epsilon);
    EXPECT_EQ(o.valid, 1);
    EXPECT_NEAR(o.overlap, 0.0, 1e-3 * o.sum) << "triangles overlap";
    EXPECT_NEAR(info.getArea(), o.sum, 1e-3 * o.sum);
    // The simplification cuts at most epsilon inside before the margin grows
    // it back, so almost every solid pixel stays covered.
    EXPECT_LT(o.uncovered, 0.01 * o.expected) << "solid area left out " << o.uncovered;
    EXPECT_NEAR(o.sum, o.expected, c.tolerance * o.expected) << "area " << o.sum << " expected " << o.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AutoPolygonShapes,
    ::testing::Values(ShapeCase{"disc", "RGBA", "png", 1.0f, 0.06}, ShapeCase{"disc", "RGBA", "png", 2.0f, 0.1},
                      ShapeCase{"ell", "RGBA", "png", 1.0f, 0.06}, ShapeCase{"star", "RGBA", "png", 1.0f, 0.06},
                      ShapeCase{"star", "RGBA", "png", 0.5f, 0.06},
                      // Converted: alpha from the grey pair, the others opaque.
                      ShapeCase{"star", "LA", "png", 1.0f, 0.06}, ShapeCase{"disc", "RGB", "png", 1.0f, 0.06},
                      ShapeCase{"disc", "L", "png", 1.0f, 0.06}, ShapeCase{"disc", "jpeg", "jpg", 1.0f, 0.06}),
    [](const auto& info) {
        std::ostringstream s;
        s << info.param.shape << "_" << info.param.mode << "_e" << int(info.param.epsilon * 10);
        return s.str();
    });

// The mesh is the constrained Delaunay triangulation of the grown outline,
// checked on Debian's own icons and on Pillow's shapes: the outline's
// vertices only, the polygon covered exactly once, edge to edge, and no
// outline vertex that a triangle's inside sees lies strictly inside its
// circumcircle (each inner edge locally Delaunay, which is the same).
struct PictureCase {
    const char* name;
    const char* path; // a Debian file, or empty for a Pillow shape
    const char* shape;
    float epsilon;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class AutoPolygonDelaunay : public AutoPolygonTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(AutoPolygonDelaunay, TrianglesAreTheOutlinesConstrainedDelaunayTriangulation) {
    const PictureCase& c = GetParam();
    const std::string file = *c.path ? std::string(c.path) : Draw(c.shape, "RGBA");
    AutoPolygon ap(file);
    ASSERT_TRUE(ap.isValid()) << file;
    const Rect rect = ap.getRealRect(Rect::ZERO);
    const std::vector<Vec2> outline = ap.expand(ap.reduce(ap.trace(rect, 0.05f), rect, c.epsilon), rect, c.epsilon);
    ASSERT_GE(outline.size(), 6u) << "too simple an outline to tell triangulations apart";
    PolygonInfo info;
    info.triangles = ap.triangulate(outline);
    ExpectWellFormed(info);
    EXPECT_EQ(AutoPolygon::generatePolygon(file, Rect::ZERO, c.epsilon).getTrianglesCount(), info.getTrianglesCount())
        << "generateTriangles triangulates the same outline";

    const DelaunayOracle o = CheckDelaunay(outline, info);
    EXPECT_EQ(o.repaired, 0) << "the grown outline is simple";
    EXPECT_EQ(o.triangles, o.vertices - 2) << "a simple polygon of n vertices has n - 2 triangles";
    ExpectConstrainedDelaunay(o);
}

INSTANTIATE_TEST_SUITE_P(Pictures, AutoPolygonDelaunay,
                         ::testing::Values(PictureCase{"debian_logo", "/usr/share/pixmaps/debian-logo.png", "", 1.0f},
                                           PictureCase{"openbox_icon", "/usr/share/pixmaps/openbox.png", "", 1.0f},
                                           PictureCase{"star", "", "star", 0.5f}, PictureCase{"disc", "", "disc", 1.0f},
                                           PictureCase{"ell", "", "ell", 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// An outline that is not simple is made valid by GEOS first, and the mesh is
// the constrained Delaunay triangulation of that valid form: a traced outline
// that touches itself where two parts of the picture meet at a corner
// (without the margin, which would join them), and a ring that crosses
// itself between vertices, whose crossing point becomes a vertex.
TEST_F(AutoPolygonTest, OutlinesThatAreNotSimpleAreMadeValidThenTriangulated) {
    const std::string pinch = Draw("pinch", "RGBA");
    AutoPolygon ap(pinch);
    ASSERT_TRUE(ap.isValid());
    const Rect rect = ap.getRealRect(Rect::ZERO);
    // A figure of eight (a lemniscate) of 24 vertices, none at the origin
    // where its ring crosses itself.
    std::vector<Vec2> eight;
    for (int k = 0; k < 24; ++k) {
        const double t = (k + 0.5) * 2 * M_PI / 24;
        const double d = 1 + std::sin(t) * std::sin(t);
        eight.emplace_back(float(20 * std::cos(t) / d), float(20 * std::sin(t) * std::cos(t) / d));
    }
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
        std::string picture; // whose solid pixels the outline traces
    } cases[] = {
        {"the traced outline of two parts meeting at a corner", ap.reduce(ap.trace(rect, 0.05f), rect, 0.5f), pinch},
        {"a ring crossing itself", eight, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.outline.size(), 8u);
        vltest::LogCapture logs(NONE);
        PolygonInfo info;
        info.triangles = ap.triangulate(c.outline);
        EXPECT_TRUE(logs.Contains("is not simple and is made valid first")) << logs.Dump();
        ExpectWellFormed(info);
        const DelaunayOracle o = CheckDelaunay(c.outline, info);
        EXPECT_EQ(o.repaired, 1) << "shapely finds the outline simple:\n" << o.text;
        ExpectConstrainedDelaunay(o);
        if (!c.picture.empty()) {
            // Both parts are drawn: only the simplification's chords (0.5
            // points inside the stairs) leave solid pixels out.
            const Oracle pixels = Check(c.picture, info, 0.0f);
            EXPECT_LT(pixels.uncovered, 0.01 * pixels.expected)
                << "solid area left out " << pixels.uncovered << " of " << pixels.expected;
        }
    }
}

// Outlines GEOS cannot take (a coordinate that is not a number, or is
// infinite) give an empty mesh and a log line with GEOS's reason; one that
// encloses nothing gives an empty mesh and says so.
TEST_F(AutoPolygonTest, DegenerateOutlinesGiveAnEmptyMeshAndALogLine) {
    const std::string file = Draw("disc", "RGBA");
    AutoPolygon ap(file);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string failed = "AUTOPOLYGON: cannot triangulate " + file + ": ";
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
        std::string logged;
    } cases[] = {
        {"not a number first: the ring does not close", {{nan, 0}, {4, 0}, {4, 4}}, failed},
        {"not a number later", {{0, 0}, {nan, 0}, {4, 4}}, failed},
        {"an infinite corner", {{0, 0}, {inf, 0}, {4, 4}, {0, 4}}, failed},
        {"all on one line",
         {{0, 0}, {2, 0}, {1, 0}, {3, 0}},
         "AUTOPOLYGON: the outline of " + file + " encloses no area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vltest::LogCapture logs(NONE);
        PolygonInfo info;
        info.triangles = ap.triangulate(c.outline);
        EXPECT_EQ(info.getTrianglesCount(), 0u);
        EXPECT_EQ(info.getVertCount(), 0u);
        EXPECT_EQ(info.triangles.verts, nullptr);
        EXPECT_EQ(info.triangles.indices, nullptr);
        bool found = false;
        for (const std::string& m : logs.Messages()) {
            const size_t at = m.find(c.logged);
            // GEOS's reason follows the failure's colon.
            if (at != std::string::npos && (c.logged != failed || m.size() > at + c.logged.size()))
                found = true;
        }
        EXPECT_TRUE(found) << "no \"" << c.logged << "\" line:\n" << logs.Dump();
    }
}

TEST_F(AutoPolygonTest, GreyWithAlphaGivesTheSameMeshAsRGBA) {
    const PolygonInfo rgba = AutoPolygon::generatePolygon(Draw("star", "RGBA"), Rect::ZERO, 1.0f);
    const PolygonInfo la = AutoPolygon::generatePolygon(Draw("star", "LA"), Rect::ZERO, 1.0f);
    ASSERT_GT(rgba.getTrianglesCount(), 0u);
    EXPECT_EQ(la.getTrianglesCount(), rgba.getTrianglesCount());
    EXPECT_FLOAT_EQ(la.getArea(), rgba.getArea());
}

TEST_F(AutoPolygonTest, RectangleIsCutToTheImage) {
    const std::string file = Draw("disc", "RGBA");
    AutoPolygon ap(file);
    const PolygonInfo whole = ap.generateTriangles(Rect::ZERO, 1.0f);
    const PolygonInfo larger = ap.generateTriangles(Rect(-20, -20, kW + 100, kH + 100), 1.0f);
    EXPECT_TRUE(larger.rect.equals(Rect(0, 0, kW, kH))) << larger.rect.origin.x << "," << larger.rect.origin.y << " "
                                                        << larger.rect.size.width << "x" << larger.rect.size.height;
    EXPECT_FLOAT_EQ(larger.getArea(), whole.getArea());

    // Part of the disc: every vertex inside the rectangle, uv inside the image.
    const PolygonInfo part = ap.generateTriangles(Rect(40, 10, 60, 30), 1.0f);
    EXPECT_TRUE(part.rect.equals(Rect(40, 10, kW - 40, 30)));
    ExpectWellFormed(part);
    for (int i = 0; i < part.triangles.vertCount; ++i) {
        const auto& v = part.triangles.verts[i].vertices;
        EXPECT_TRUE(v.x >= 0 && v.x <= kW - 40 && v.y >= 0 && v.y <= 30) << v.x << "," << v.y;
    }

    vltest::LogCapture logs(NONE);
    const PolygonInfo outside = ap.generateTriangles(Rect(kW + 10, 0, 20, 20), 1.0f);
    EXPECT_EQ(outside.getTrianglesCount(), 0u);
    EXPECT_TRUE(logs.Contains("AUTOPOLYGON")) << logs.Dump();
}

TEST_F(AutoPolygonTest, BrokenMissingAndEmptyImagesGiveAnEmptyMesh) {
    const std::string garbage = dir.WriteFile("garbage.png", std::string("\x89PNG\r\n\x1a\n-not-really", 19));
    const std::string none = Draw("none", "RGBA");
    for (const std::string& file : {dir.File("missing.png"), garbage, none}) {
        vltest::LogCapture logs(NONE);
        AutoPolygon ap(file);
        const PolygonInfo info = ap.generateTriangles(Rect::ZERO, 2.0f);
        EXPECT_EQ(info.getTrianglesCount(), 0u) << file;
        EXPECT_EQ(info.getVertCount(), 0u) << file;
        EXPECT_TRUE(logs.Contains("AUTOPOLYGON")) << file << "\n" << logs.Dump();
    }
}

TEST_F(AutoPolygonTest, OutlineStepsOnSmallCases) {
    // One solid pixel at (5, 3): the walk starts at the grid point below it.
    const std::string file = dir.File("dot.png");
    ASSERT_EQ(Python("draw " + file + " none RGBA 16 12"), "");
    ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " -c \"from PIL import Image; i=Image.open('" +
                                       file + "'); i.putpixel((5,3),(255,255,255,255)); i.save('" + file + "')\"",
                                   nullptr));
    AutoPolygon ap(file);
    const Vec2 start = ap.findFirstNoneTransparentPixel(Rect(0, 0, 16, 12), 0.05f);
    EXPECT_EQ(start, Vec2(5, 4)) << start.x << "," << start.y;
    // Its outline is the pixel's square: four corners, y upwards.
    const std::vector<Vec2> outline = ap.trace(Rect(0, 0, 16, 12), 0.05f);
    EXPECT_EQ(outline.size(), 4u);

    vltest::LogCapture logs(NONE);
    const std::vector<Vec2> five{{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    EXPECT_EQ(ap.reduce(five, Rect(0, 0, 16, 12), 1.0f), five);
    EXPECT_TRUE(logs.Contains("AUTOPOLYGON: cannot reduce points for")) << logs.Dump();
    EXPECT_TRUE(ap.reduce({{0, 0}, {1, 1}}, Rect(0, 0, 16, 12), 1.0f).empty());
    EXPECT_TRUE(logs.Contains("that has less than 3 points in input")) << logs.Dump();

    const std::vector<Vec2> line{{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(ap.rdp(line, 0.1f), (std::vector<Vec2>{{0, 0}, {2, 2}}));
    EXPECT_FLOAT_EQ(AutoPolygon::perpendicularDistance({0, 1}, {0, 0}, {1, 1}), std::sqrt(0.5f));

    // An L-shaped outline's triangles cover exactly its area.
    const std::vector<Vec2> ell{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
    PolygonInfo info;
    info.triangles = ap.triangulate(ell);
    EXPECT_EQ(info.getTrianglesCount(), 4u);
    EXPECT_FLOAT_EQ(info.getArea(), 6.0f);
    // Clockwise input comes out counter-clockwise.
    PolygonInfo reversed;
    reversed.triangles = ap.triangulate(std::vector<Vec2>(ell.rbegin(), ell.rend()));
    EXPECT_FLOAT_EQ(reversed.getArea(), 6.0f);
}

} // namespace
