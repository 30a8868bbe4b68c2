#include "platform/framebuffer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/font8x16.h"
#include "platform/png_image.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

Pixels lit(const Framebuffer& fb) {
    Pixels out;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (fb.pixel(x, y) != backgroundColour) out.insert({x, y});
    return out;
}

bool sameImage(const Framebuffer& a, const Framebuffer& b) {
    return std::equal(a.data(), a.data() + screenWidth * screenHeight, b.data());
}

// Unclipped references drawn pixel by pixel through setPixel, which clips.
//
// Line: at each step k along the longer axis, the other coordinate is k * d / n
// rounded to nearest with exact halves towards the start point.
void referenceLine(Framebuffer& fb, float fx0, float fy0, float fx1, float fy1, int colour) {
    const long long x0 = std::llround(std::nearbyint(fx0)), y0 = std::llround(std::nearbyint(fy0));
    const long long x1 = std::llround(std::nearbyint(fx1)), y1 = std::llround(std::nearbyint(fy1));
    const long long dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const long long sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const long long n = std::max(dx, dy);
    for (long long k = 0; k <= n; ++k) {
        long long px = x0 + sx * k, py = y0 + sy * k;
        if (n == 0) {
            px = x0;
            py = y0;
        } else if (dx >= dy) {
            const long long num = 2 * k * dy - dx;  // ceil(num / 2dx)
            py = y0 + sy * (num <= 0 ? -((-num) / (2 * dx)) : (num + 2 * dx - 1) / (2 * dx));
        } else {
            const long long num = 2 * k * dx - dy;
            px = x0 + sx * (num <= 0 ? -((-num) / (2 * dy)) : (num + 2 * dy - 1) / (2 * dy));
        }
        if (px >= 0 && px < screenWidth && py >= 0 && py < screenHeight)
            fb.setPixel(static_cast<int>(px), static_cast<int>(py), colour);
    }
}

// Circle: the textbook midpoint loop over the whole outline.
void referenceCircle(Framebuffer& fb, int cx, int cy, int r, int colour) {
    auto put = [&](long long x, long long y) {
        if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
            fb.setPixel(static_cast<int>(x), static_cast<int>(y), colour);
    };
    long long x = 0, y = r, d = 1 - r;
    while (x <= y) {
        put(cx + x, cy + y), put(cx - x, cy + y), put(cx + x, cy - y), put(cx - x, cy - y);
        put(cx + y, cy + x), put(cx - y, cy + x), put(cx + y, cy - x), put(cx - y, cy - x);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

TEST(PaletteIndex, RoundsHalvesToEvenAndRejectsEverythingOutside0To15) {
    struct Case {
        float in;
        int out;
    } cases[] = {
        // clang-format off
        {0.0f, 0},   {15.0f, 15}, {7.4f, 7},  {7.6f, 8},   {2.5f, 2},   {3.5f, 4},  {14.5f, 14},
        {15.4f, 15}, {15.5f, -1}, {-0.4f, 0}, {-0.5f, 0},  {-0.6f, -1}, {16.0f, -1}, {-1.0f, -1},
        {nan, -1},   {inf, -1},   {-inf, -1}, {1e30f, -1}, {-1e30f, -1},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(paletteIndex(c.in), c.out) << "colour " << c.in;
}

struct LineCase {
    const char* name;
    float x0, y0, x1, y1;
    Pixels expected;
};

class LineFixture : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineFixture, DrawsExactlyTheseStrokes) {
    const LineCase& c = GetParam();
    Framebuffer fb;
    fb.line(c.x0, c.y0, c.x1, c.y1, 7);
    EXPECT_EQ(lit(fb), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, LineFixture,
    ::testing::Values(
        LineCase{"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        LineCase{"verticalUpwards", 4, 4, 4, 1, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        LineCase{"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"antiDiagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        // The middle column is an exact half: it stays on the start point's row.
        LineCase{"shallowTieTowardsStart", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        LineCase{"shallowReversed", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        LineCase{"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        LineCase{"point", 5, 6, 5, 6, {{5, 6}}},
        // Halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0.
        LineCase{"halvesToEven", 0.5f, 1.5f, 2.5f, 1.5f, {{0, 2}, {1, 2}, {2, 2}}},
        LineCase{"negativeHalf", -0.5f, 0.4f, -0.5f, 0.6f, {{0, 0}, {0, 1}}},
        LineCase{"offTheLeftEdge", -3, 2, 1, 2, {{0, 2}, {1, 2}}},
        LineCase{"bottomRightCorner", 637, 477, 642, 482, {{637, 477}, {638, 478}, {639, 479}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Line, ClippedLinesDrawExactlyTheVisiblePartOfTheUnclippedLine) {
    struct Segment {
        float x0, y0, x1, y1;
    };
    std::vector<Segment> segments = {
        // clang-format off
        {-10, -5, 20, 30},      {630, 470, 650, 500},  {-100, 240, 700, 250}, {320, -50, 330, 530},
        {639, -3, 645, 10},     {-7, 479, 5, 470},     {-300, -200, 900, 700}, {700, -20, -60, 500},
        {-1000, 0, 1000, 3},    {1, -1000, 2, 1000},   {-0.5f, -0.5f, 640.5f, 480.5f},
        {-50000, 100, 50000, 300}, {639.4f, 479.6f, -1.5f, 2.5f},
        // clang-format on
    };
    // Plus a deterministic spray of segments round and across every edge.
    std::uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 300; ++i)
        segments.push_back({next(-300, 940), next(-300, 780), next(-300, 940), next(-300, 780)});

    for (const Segment& s : segments) {
        Framebuffer drawn, expected;
        drawn.line(s.x0, s.y0, s.x1, s.y1, 9);
        referenceLine(expected, s.x0, s.y0, s.x1, s.y1, 9);
        EXPECT_TRUE(sameImage(drawn, expected)) << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ")";
    }
}

TEST(Line, FarEndPointsCostOnlyTheVisiblePixelsAndKeepAxisLinesExact) {
    Framebuffer fb;
    fb.line(-1e30f, 5, 1e30f, 5, 2);
    fb.line(7, 3e38f, 7, -3e38f, 2);
    Pixels expected;
    for (int x = 0; x < screenWidth; ++x) expected.insert({x, 5});
    for (int y = 0; y < screenHeight; ++y) expected.insert({7, y});
    EXPECT_EQ(lit(fb), expected);

    // A far diagonal is drawn to double precision only, but it stays one pixel wide.
    Framebuffer diagonal;
    diagonal.line(-1e30f, -1e30f, 1e30f, 1e30f, 2);
    EXPECT_LE(lit(diagonal).size(), static_cast<std::size_t>(screenWidth));
}

TEST(Line, HostileInputsDrawNothing) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        int colour;
    } cases[] = {
        // clang-format off
        {"nanStart", nan, 5, 10, 5, 7},        {"nanEnd", 5, 5, 10, nan, 7},
        {"infStart", -inf, 5, 10, 5, 7},       {"infEnd", 5, 5, 5, inf, 7},
        {"farOffScreen", 1e30f, 1e30f, 2e30f, 3e30f, 7},
        {"farAboveScreen", -1e30f, -1e6f, 1e30f, -1e6f, 7},
        {"justOffRight", 640, 0, 640, 479, 7}, {"justOffBottom", 0, 480, 639, 480, 7},
        // Wholly right of the screen, with the near end lost in the far end's rounding
        // when their difference is formed.
        {"nearEndSwallowedByFarEnd", 7.91959946e37f, 14512160.0f, 2.694073e21f, -63.9243088f, 4},
        {"nearEndSwallowedBelow", 3e38f, 3e38f, 100, 2e21f, 7},
        {"nearEndSwallowedLeft", -3e38f, 100, -2e21f, 200, 7},
        {"colourMinusOne", 0, 0, 10, 10, -1},  {"colourSixteen", 0, 0, 10, 10, 16},
        // clang-format on
    };
    for (const Case& c : cases) {
        Framebuffer fb;
        fb.line(c.x0, c.y0, c.x1, c.y1, c.colour);
        EXPECT_TRUE(lit(fb).empty()) << c.name;
        EXPECT_EQ(fb.version(), 0u) << c.name;
    }
}

// The pixels of one colour, found row by row with memchr: the property test below
// looks at thousands of screens.
std::vector<std::pair<int, int>> pixelsOfColour(const Framebuffer& fb, std::uint8_t colour) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < screenHeight; ++y) {
        const std::uint8_t* row = fb.data() + y * screenWidth;
        const std::uint8_t* end = row + screenWidth;
        for (const void* hit = row;
             (hit = std::memchr(hit, colour, static_cast<std::size_t>(end - static_cast<const std::uint8_t*>(hit)))) !=
             nullptr;) {
            const auto* p = static_cast<const std::uint8_t*>(hit);
            out.emplace_back(static_cast<int>(p - row), y);
            hit = p + 1;
            if (hit == end) break;
        }
    }
    return out;
}

// Lines whose ends take every magnitude a float can hold. Whatever the ends, a line
// draws only pixels that lie on its own segment (to within a tolerance), in one pixel
// per column or per row, and it leaves no gap where its segment crosses the screen.
//
// The true segment joins the ends rounded to whole pixels; it is worked out here in
// long double, measured from the end nearer the screen. The tolerance is one pixel
// (rounding the cut ends, and Bresenham's own half pixel) plus 2^-46 of the nearer
// end's distance from the screen: clipping in double may be off by a few parts in
// 2^53 of that distance, and no better can be asked of it. With one end on or near
// the screen the line must thus be right to the pixel however far the other end is.
TEST(Line, EndsOfEveryMagnitudeDrawOnlyTheirSegmentAndAllOfItsVisiblePart) {
    using real = long double;
    std::mt19937_64 random(20240607);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // A magnitude from 2^-3 to just under 2^128, uniform in its logarithm, either sign.
    auto logUniform = [&] {
        const double m = std::exp2(-3.0 + 130.99 * unit(random));
        return static_cast<float>(unit(random) < 0.5 ? -m : m);
    };
    auto nearScreen = [&](double lo, double hi) { return static_cast<float>(lo + (hi - lo) * unit(random)); };
    auto toFloat = [](double v) {
        const double big = std::numeric_limits<float>::max();
        return static_cast<float>(std::clamp(v, -big, big));
    };
    struct Ends {
        float x0, y0, x1, y1;
    };
    // A point of the screen and two far ends on a line through it, at angle `angle`.
    auto through = [&](double angle) {
        const double px = nearScreen(0, screenWidth), py = nearScreen(0, screenHeight);
        const double d0 = std::exp2(130.99 * unit(random)), d1 = std::exp2(130.99 * unit(random));
        const double c = std::cos(angle), s = std::sin(angle);
        return Ends{toFloat(px + d0 * c), toFloat(py + d0 * s), toFloat(px - d1 * c), toFloat(py - d1 * s)};
    };
    const double pi = std::acos(-1.0);
    struct Kind {
        const char* name;
        std::function<Ends()> make;
    } kinds[] = {
        // clang-format off
        {"bothEndsAnywhere", [&] { return Ends{logUniform(), logUniform(), logUniform(), logUniform()}; }},
        {"oneEndNearTheScreen",
         [&] { return Ends{nearScreen(-64, 704), nearScreen(-64, 544), logUniform(), logUniform()}; }},
        {"farEndFirst", [&] { return Ends{logUniform(), logUniform(), nearScreen(-64, 704), nearScreen(-64, 544)}; }},
        {"farEndsAcrossTheScreen", [&] { return through(2 * pi * unit(random)); }},
        {"farEndsNearlyAlongAnAxis",
         [&] { return through(pi / 2 * std::floor(4 * unit(random)) + (unit(random) - 0.5) * 1e-6); }},
        // clang-format on
    };

    Framebuffer fb;
    for (const Kind& kind : kinds) {
        int crossing = 0;  // cases whose segment is seen on the screen, so the test is not vacuous
        for (int i = 0; i < 2000; ++i) {
            const Ends e = kind.make();
            fb.clear();
            fb.line(e.x0, e.y0, e.x1, e.y1, 9);
            const auto pixels = pixelsOfColour(fb, 9);

            real ax = std::nearbyint(static_cast<double>(e.x0)), ay = std::nearbyint(static_cast<double>(e.y0));
            real bx = std::nearbyint(static_cast<double>(e.x1)), by = std::nearbyint(static_cast<double>(e.y1));
            auto offScreen = [](real x, real y) {
                return std::max({-x, x - (screenWidth - 1), -y, y - (screenHeight - 1), real(0)});
            };
            if (offScreen(bx, by) < offScreen(ax, ay)) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            const real vx = bx - ax, vy = by - ay;  // from the nearer end (a) to the other
            const real tol = 1 + std::ldexp(offScreen(ax, ay), -46);
            const std::string what = std::string(kind.name) + " (" + std::to_string(e.x0) + ", " +
                                     std::to_string(e.y0) + ")-(" + std::to_string(e.x1) + ", " + std::to_string(e.y1) +
                                     ")";

            // Every pixel lies on the segment.
            const real vv = vx * vx + vy * vy;
            for (const auto& [px, py] : pixels) {
                const real wx = px - ax, wy = py - ay;
                const real t = vv == 0 ? 0 : std::clamp((wx * vx + wy * vy) / vv, real(0), real(1));
                const real distance = std::hypot(wx - t * vx, wy - t * vy);
                ASSERT_LE(distance, tol) << what << ": pixel (" << px << ", " << py << ")";
            }

            // One pixel per column or one per row.
            std::vector<int> perColumn(screenWidth), perRow(screenHeight);
            for (const auto& [px, py] : pixels) ++perColumn[px], ++perRow[py];
            const bool thin = *std::max_element(perColumn.begin(), perColumn.end()) <= 1 ||
                              *std::max_element(perRow.begin(), perRow.end()) <= 1;
            ASSERT_TRUE(thin) << what << ": " << pixels.size() << " pixels";

            // No gap: along the longer axis of the segment, every screen column (row)
            // within its span whose point of the segment lies clearly on the screen has
            // a pixel.
            const bool alongX = std::fabs(vx) >= std::fabs(vy);
            if (vv == 0) continue;
            const real major0 = alongX ? ax : ay, minor0 = alongX ? ay : ax;
            const real dMajor = alongX ? vx : vy, dMinor = alongX ? vy : vx;
            const int majorSize = alongX ? screenWidth : screenHeight;
            const int minorSize = alongX ? screenHeight : screenWidth;
            const std::vector<int>& hits = alongX ? perColumn : perRow;
            bool seen = false;
            for (int c = 0; c < majorSize; ++c) {
                if (c < std::min(major0, major0 + dMajor) || c > std::max(major0, major0 + dMajor)) continue;
                const real m = minor0 + (c - major0) * (dMinor / dMajor);
                if (m < tol || m > minorSize - 1 - tol) continue;
                seen = true;
                ASSERT_GE(hits[c], 1) << what << ": " << (alongX ? "column " : "row ") << c << " near " << m;
            }
            crossing += seen;
        }
        // Each kind but the first puts a good share of its segments across the screen.
        if (std::string(kind.name) != "bothEndsAnywhere") {
            EXPECT_GT(crossing, 200) << kind.name;
        }
    }
}

TEST(Circle, RadiusThreeAndTheDegenerateRadii) {
    struct Case {
        const char* name;
        float radius;
        Pixels offsets;
    } cases[] = {
        // clang-format off
        {"radius3", 3.0f, {{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3},
                           {3, 1}, {-3, 1}, {3, -1}, {-3, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}}},
        {"radius2.6RoundsTo3", 2.6f, {{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3},
                                      {3, 1}, {-3, 1}, {3, -1}, {-3, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}}},
        {"radius1", 1.0f, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
        {"radius0", 0.0f, {{0, 0}}},
        {"radius0.5RoundsTo0", 0.5f, {{0, 0}}},
        {"negative", -1.0f, {}},
        {"nanRadius", nan, {}},
        {"infRadius", inf, {}},
        // clang-format on
    };
    for (const Case& c : cases) {
        Framebuffer fb;
        fb.circle(10.0f, 20.0f, c.radius, 7);
        Pixels expected;
        for (const auto& [dx, dy] : c.offsets) expected.insert({10 + dx, 20 + dy});
        EXPECT_EQ(lit(fb), expected) << c.name;
    }
}

TEST(Circle, ClippedAndHugeCirclesDrawExactlyTheVisiblePartOfTheFullOutline) {
    struct Case {
        int cx, cy, r;
    } cases[] = {
        // clang-format off
        {640, 240, 10},  {320, 480, 50},      {0, 0, 100},     {-5, 200, 30},    {639, 479, 3},
        {320, 240, 350}, {1000, 1000, 1000},  {320, -1500, 1700}, {-2000, 240, 1000},
        {320, 240, 1000}, {700, -300, 5000},  {320, -100000, 100240}, {-4000, 300, 4300},
        {-4000, 600, 4300}, {5000, 700, 4800}, {320, 5479, 5100},
        // The screen's corners lie 400 from its centre: radius 400 still reaches them.
        {320, 240, 399}, {320, 240, 400}, {320, 240, 401},
        // clang-format on
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Every radius up to 240 whole, and clipped at a corner.
    for (int r = 0; r <= 240; ++r) {
        all.push_back({320, 240, r});
        all.push_back({635, 3, r});
    }
    // Small circles across each edge, from just inside to just outside.
    for (int r = 1; r <= 40; ++r) {
        for (int off = -2; off <= 2; ++off) {
            all.push_back({off, 240, r}), all.push_back({screenWidth - 1 + off, 100, r});
            all.push_back({200, off, r}), all.push_back({500, screenHeight - 1 + off, r});
        }
    }
    for (const Case& c : all) {
        Framebuffer drawn, expected;
        drawn.circle(static_cast<float>(c.cx), static_cast<float>(c.cy), static_cast<float>(c.r), 1);
        referenceCircle(expected, c.cx, c.cy, c.r, 1);
        EXPECT_TRUE(sameImage(drawn, expected)) << "centre (" << c.cx << ", " << c.cy << ") radius " << c.r;
    }
}

TEST(Circle, HostileInputsDrawNothingOrOnlyWhatIsVisible) {
    struct Case {
        const char* name;
        float cx, cy, r;
        int colour;
    } cases[] = {
        {"nanCentre", nan, 100, 5, 7},
        {"infCentre", 100, -inf, 5, 7},
        {"radius1000FarOff", 1e30f, 1e30f, 1000, 7},
        {"radius1000OffToTheLeft", -1001, 240, 1000, 7},
        {"hugeRadius", 320, 240, 1e30f, 7},
        {"screenInsideTheRing", 320, 240, 1e6f, 7},
        {"colourMinusOne", 100, 100, 5, -1},
        {"colourSixteen", 100, 100, 5, 16},
        {"colourNaN", 100, 100, 5, paletteIndex(nan)},
    };
    for (const Case& c : cases) {
        Framebuffer fb;
        fb.circle(c.cx, c.cy, c.r, c.colour);
        EXPECT_TRUE(lit(fb).empty()) << c.name;
    }

    // Radius 2^28 + 256 from 2^28 above the screen: its bottom is row 256, flat
    // across the screen, and only those 640 pixels are touched.
    Framebuffer fb;
    fb.circle(320.0f, -268435456.0f, 268435712.0f, 7);
    Pixels expected;
    for (int x = 0; x < screenWidth; ++x) expected.insert({x, 256});
    EXPECT_EQ(lit(fb), expected);
}

// Draws that reach every part of the circle's walk: small ones all over and just off
// the screen, big and huge ones crossing it, hostile ones, colours that overdraw and
// erase one another.
std::vector<CircleDraw> mixedCircles(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-20, 660), y(-20, 500), small(0, 6), big(6, 700);
    std::uniform_int_distribution<int> colour(0, 15), kind(0, 19);
    std::vector<CircleDraw> draws;
    for (std::size_t k = 0; k < count; ++k) {
        CircleDraw d{x(random), y(random), small(random), colour(random)};
        switch (kind(random)) {
            case 0:
                d.radius = big(random);
                break;
            case 1:
                d.radius = big(random) * 1000, d.y = -d.radius + 100;
                break;  // a flat arc across the screen
            case 2:
                d.x = nan;
                break;
            case 3:
                d.radius = -1;
                break;
            case 4:
                d.colour = 16;
                break;
            case 5:
                d.x = 1e30f;
                break;
            case 6:
                d.radius = 1e6f, d.x = 320, d.y = 240;
                break;  // the screen inside the ring
            default:
                break;
        }
        draws.push_back(d);
    }
    return draws;
}

TEST(Circles, BandsDrawTheSamePixelsAndVersionAsOneCircleAfterAnother) {
    using Job = std::function<void(std::size_t)>;
    const Framebuffer::ForEach inOrder = [](std::size_t n, const Job& job) {
        for (std::size_t i = 0; i < n; ++i) job(i);
    };
    const Framebuffer::ForEach backwards = [](std::size_t n, const Job& job) {
        for (std::size_t i = n; i-- > 0;) job(i);
    };
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const std::vector<CircleDraw> draws = mixedCircles(seed, 400);
        Framebuffer start;
        start.line(0, 0, 639, 479, 9);
        Framebuffer oneByOne = start;
        for (const CircleDraw& d : draws) oneByOne.circle(d.x, d.y, d.radius, d.colour);
        for (std::size_t bands : {1, 2, 3, 7, 15, 16, 479, 480, 10000}) {
            for (const Framebuffer::ForEach* forEach : {&inOrder, &backwards}) {
                Framebuffer banded = start;
                banded.circles(draws.data(), draws.size(), bands, *forEach);
                const std::string context = "seed " + std::to_string(seed) + ", " + std::to_string(bands) + " bands" +
                                            (forEach == &inOrder ? "" : ", last band first");
                EXPECT_TRUE(sameImage(banded, oneByOne)) << context;
                EXPECT_EQ(banded.version(), oneByOne.version()) << context;
            }
        }
    }
}

TEST(Circles, ManyMoreDrawsThanOneBatchOfFlags) {
    const Framebuffer::ForEach inOrder = [](std::size_t n, const std::function<void(std::size_t)>& job) {
        for (std::size_t i = 0; i < n; ++i) job(i);
    };
    const std::vector<CircleDraw> draws = mixedCircles(99, 150000);
    Framebuffer oneByOne, banded;
    for (const CircleDraw& d : draws) oneByOne.circle(d.x, d.y, d.radius, d.colour);
    banded.circles(draws.data(), draws.size(), 15, inOrder);
    EXPECT_TRUE(sameImage(banded, oneByOne));
    EXPECT_EQ(banded.version(), oneByOne.version());
}

TEST(Circles, EachBandOfAClippedOrHugeCircleIsThatBandOfTheFullOutline) {
    const int cases[][3] = {{320, 240, 239},   {320, 240, 401},   {100, -50, 300},    {320, -1500, 1700},
                            {700, -300, 5000}, {320, 5479, 5100}, {-4000, 300, 4300}, {5, 470, 3}};
    const Framebuffer::ForEach inOrder = [](std::size_t n, const std::function<void(std::size_t)>& job) {
        for (std::size_t i = 0; i < n; ++i) job(i);
    };
    for (const auto& c : cases) {
        Framebuffer expected;
        referenceCircle(expected, c[0], c[1], c[2], 1);
        const CircleDraw draw{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1};
        for (std::size_t bands : {2, 5, 15, 480}) {
            Framebuffer banded;
            banded.circles(&draw, 1, bands, inOrder);
            EXPECT_TRUE(sameImage(banded, expected))
                << "centre (" << c[0] << ", " << c[1] << ") radius " << c[2] << ", " << bands << " bands";
        }
    }
}

TEST(Glyph, PaintsTheCellInColourOverBackgroundAndNothingElse) {
    Framebuffer fb;
    for (int y = 0; y < screenHeight; ++y) fb.line(0, static_cast<float>(y), 639, static_cast<float>(y), 5);
    fb.glyph(1, 2, 'A', 14);
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            int want = 5;
            if (x >= 8 && x < 16 && y >= 32 && y < 48) want = (font8x16['A'][y - 32] & (0x80 >> (x - 8))) ? 14 : 0;
            ASSERT_EQ(fb.pixel(x, y), want) << "(" << x << ", " << y << ")";
        }
    }
    // The glyph really has both kinds of pixel, or the check above proves little.
    EXPECT_NE(std::count(fb.data(), fb.data() + screenWidth * screenHeight, 14), 0);

    const std::uint64_t before = fb.version();
    struct Cell {
        int col, row, colour;
    };
    for (Cell c : {Cell{80, 0, 7}, Cell{0, 30, 7}, Cell{-1, 0, 7}, Cell{0, -1, 7}, Cell{3, 3, 16}, Cell{3, 3, -1}})
        fb.glyph(c.col, c.row, 'A', c.colour);
    EXPECT_EQ(fb.version(), before);
}

TEST(ScrollUp, MovesRowsUpAndClearsTheFreedRows) {
    Framebuffer fb;
    fb.setPixel(3, 0, 1);
    fb.setPixel(4, 16, 2);
    fb.setPixel(5, 479, 3);
    fb.scrollUp(16);
    EXPECT_EQ(lit(fb), (Pixels{{4, 0}, {5, 463}}));
    EXPECT_EQ(fb.pixel(4, 0), 2);
    EXPECT_EQ(fb.pixel(5, 463), 3);

    fb.scrollUp(0);
    fb.scrollUp(-5);
    EXPECT_EQ(lit(fb).size(), 2u);
    fb.scrollUp(480);
    EXPECT_TRUE(lit(fb).empty());
}

TEST(Version, ChangesOncePerCallThatChangesPixels) {
    Framebuffer fb;
    fb.clear();
    EXPECT_EQ(fb.version(), 0u);
    fb.line(0, 0, 100, 0, 4);
    EXPECT_EQ(fb.version(), 1u);
    fb.line(0, 0, 100, 0, 4);  // same pixels, same colour
    fb.setPixel(50, 0, 4);
    fb.circle(5000, 5000, 10, 4);
    EXPECT_EQ(fb.version(), 1u);
    fb.circle(50, 50, 10, 4);
    EXPECT_EQ(fb.version(), 2u);
    fb.glyph(0, 0, 'A', 4);
    EXPECT_EQ(fb.version(), 3u);
    fb.glyph(0, 0, 'A', 4);
    EXPECT_EQ(fb.version(), 3u);
    fb.clear();
    EXPECT_EQ(fb.version(), 4u);
    fb.clear();  // nothing drawn since
    EXPECT_EQ(fb.version(), 4u);
    fb.scrollUp(480);
    EXPECT_EQ(fb.version(), 4u);
}

TEST(WritePng, WritesA640By480PaletteImageWithThePcColours) {
    Framebuffer fb;
    for (int c = 0; c < 16; ++c) fb.setPixel(c * 40, c * 30, c);
    fb.setPixel(639, 479, 15);
    testing::TempDir dir;
    const std::string path = (dir / "screen.png").string();
    FileLayer files;
    const Result<> written = writePng(files, fb, path);
    ASSERT_TRUE(written.ok) << written.reason;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;

    auto colourAt = [&](int x, int y) {
        const png_byte* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    };
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(colourAt(c * 40, c * 30), expected[c]) << "palette index " << c;
    EXPECT_EQ(colourAt(639, 479), 0xFFFFFFu);
    EXPECT_EQ(colourAt(1, 0), 0x000000u);
}

TEST(WritePng, ReportsAFileThatCannotBeCreated) {
    Framebuffer fb;
    testing::TempDir dir;
    const std::string path = (dir / "missing" / "screen.png").string();
    FileLayer files;
    const Result<> written = writePng(files, fb, path);
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.reason.find(path), std::string::npos) << written.reason;
}

}  // namespace
}  // namespace vantorel
