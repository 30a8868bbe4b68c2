#include "platform/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/font8x16.h"

namespace vantorel {

const Palette pcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

const Palette projectorPalette = {
    0xFFFFFF, 0x0000B4, 0x007A00, 0x00707A, 0xB40000, 0x8C008C, 0x7A3C00, 0x1A1A1A,
    0x6E6E6E, 0x1E46FF, 0x009628, 0x008CA0, 0xE01E1E, 0xC81EC8, 0x9A7A00, 0x000000,
};

int paletteIndex(float colour) {
    if (!std::isfinite(colour)) return -1;
    // nearbyint rounds halves to even in the default rounding mode: 14.5 is 14, 15.5 is 16.
    const double rounded = std::nearbyint(static_cast<double>(colour));
    if (rounded < 0.0 || rounded > 15.0) return -1;
    return static_cast<int>(rounded);
}

namespace {

using i64 = long long;

constexpr i64 maxX = screenWidth - 1;
constexpr i64 maxY = screenHeight - 1;

bool validColour(int colour) { return colour >= 0 && colour <= 15; }

// Integer arithmetic on pixel coordinates stays exact, products included, while
// every coordinate lies within this bound.
constexpr double exactLimit = 536870912.0;  // 2^29
// Lines with an end point beyond exactLimit are first cut down to this margin around
// the screen (see clipToMarginBox).
constexpr double clipMargin = 1048576.0;  // 2^20
constexpr double marginLo = -clipMargin;
constexpr double marginHiX = maxX + clipMargin;
constexpr double marginHiY = maxY + clipMargin;
// Circles are computed with 64-bit squares of the radius.
constexpr double maxCircleRadius = 1073741824.0;  // 2^30
// A circle this small is walked whole rather than cut to the screen and the rows
// drawn: finding the cuts costs more than the steps they save.
constexpr long long smallRadius = 32;

i64 ceilDiv(i64 a, i64 b) {  // b > 0
    i64 q = a / b;
    if (a % b > 0) ++q;
    return q;
}

// How far a point lies from the screen, in the larger of its two offsets.
double offScreen(double x, double y) {
    return std::max({marginLo - x, x - marginHiX, marginLo - y, y - marginHiY, 0.0});
}

// Cuts the segment from (x0, y0) to (x1, y1), whole-numbered finite coordinates of
// any size, down to the part inside the margin box; false when no part is inside.
// Afterwards every coordinate lies in the box (an end that is not cut lies in it
// already), so it converts to an integer safely.
//
// - A segment wholly beyond one edge is refused by comparisons alone, before any
//   arithmetic can round (with ends 1e38 and 1e21 apart, their difference keeps
//   nothing of the smaller one).
// - The rest is Liang-Barsky in double, measured from the end nearer the screen: a
//   cut point is off by a few roundings of its distance from that end, so a line from
//   a point on the screen to one 1e38 away is still placed to a small fraction of a
//   pixel. With both ends far away the error grows with the nearer end's distance
//   (a few parts in 2^53 of it), the precision of double itself.
// - A cut end is placed exactly on the edge that cut it, so a horizontal or vertical
//   line keeps its exact other coordinate however far away its ends are.
bool clipToMarginBox(double& x0, double& y0, double& x1, double& y1) {
    if ((x0 < marginLo && x1 < marginLo) || (x0 > marginHiX && x1 > marginHiX) || (y0 < marginLo && y1 < marginLo) ||
        (y0 > marginHiY && y1 > marginHiY))
        return false;
    const bool swapped = offScreen(x1, y1) < offScreen(x0, y0);
    if (swapped) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - marginLo, marginHiX - x0, y0 - marginLo, marginHiY - y0};
    const double edge[4] = {marginLo, marginHiX, marginLo, marginHiY};
    double tIn = 0.0;
    double tOut = 1.0;
    int inEdge = -1;
    int outEdge = -1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > tIn) {
                tIn = t;
                inEdge = i;
            }
        } else if (t < tOut) {
            tOut = t;
            outEdge = i;
        }
    }
    if (tIn > tOut) return false;
    // Rounding may leave a computed coordinate a little beyond the box; it is pulled
    // back onto it, which moves the line only where it is far from the screen.
    auto cut = [&](double t, int e, double& x, double& y) {
        if (e < 0) return;
        x = e < 2 ? edge[e] : std::clamp(x0 + t * dx, marginLo, marginHiX);
        y = e < 2 ? std::clamp(y0 + t * dy, marginLo, marginHiY) : edge[e];
    };
    double ax = x0, ay = y0, bx = x1, by = y1;
    cut(tIn, inEdge, ax, ay);
    cut(tOut, outEdge, bx, by);
    if (swapped) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    x0 = ax;
    y0 = ay;
    x1 = bx;
    y1 = by;
    return true;
}

// Bresenham from (a0, b0) to (a1, b1) with `a` the major axis (|a1 - a0| >= |b1 - b0|):
// at major step k the minor offset is k * db / da rounded to nearest, exact halves
// towards the start point. Only the steps whose major coordinate lies in 0..aMax are
// visited, each entered by its closed form, so the cost is at most aMax + 1 steps.
template <class Plot>
void bresenham(i64 a0, i64 b0, i64 a1, i64 b1, i64 aMax, Plot plot) {
    const i64 da = std::llabs(a1 - a0);
    const i64 db = std::llabs(b1 - b0);
    const i64 sa = a1 >= a0 ? 1 : -1;
    const i64 sb = b1 >= b0 ? 1 : -1;
    if (da == 0) {
        plot(a0, b0);
        return;
    }
    i64 kLo = sa > 0 ? -a0 : a0 - aMax;
    i64 kHi = sa > 0 ? aMax - a0 : a0;
    kLo = std::max<i64>(kLo, 0);
    kHi = std::min(kHi, da);
    if (kLo > kHi) return;
    const i64 q = 2 * da;
    const i64 n = 2 * kLo * db - da;
    i64 m = ceilDiv(n, q);
    i64 rem = n - m * q;  // in (-q, 0]
    for (i64 k = kLo; k <= kHi; ++k) {
        plot(a0 + sa * k, b0 + sb * m);
        rem += 2 * db;
        if (rem > 0) {
            ++m;
            rem -= q;
        }
    }
}

// Puts pixels of one colour, clipped at the screen's edges (and to rows rowLo..rowHi),
// and remembers whether any of them changed.
struct Plotter {
    std::uint8_t* pixels;
    std::uint8_t colour;
    i64 rowLo = 0;
    i64 rowHi = maxY;
    bool changed = false;

    void operator()(i64 x, i64 y) {
        if (x < 0 || x > maxX || y < rowLo || y > rowHi) return;
        std::uint8_t& p = pixels[y * screenWidth + x];
        changed |= p != colour;
        p = colour;
    }
};

// The octant height of the midpoint circle at column x: the largest y with
// x^2 + y(y - 1) < r^2, which is where the midpoint algorithm's decision variable
// puts it (-1 when there is none).
i64 octantHeight(i64 r, i64 x) {
    const i64 m = r * r - x * x;
    if (m <= 0) return -1;
    i64 y = static_cast<i64>((1.0 + std::sqrt(1.0 + 4.0 * static_cast<double>(m))) / 2.0);
    while ((y + 1) * y < m) ++y;
    while (y > 0 && y * (y - 1) >= m) --y;
    return y;
}

// The midpoint circle of radius r about the origin: plot(dx, dy) for the eight images
// of each point of one octant.
template <class Plot>
void midpointOctant(i64 r, Plot plot) {
    for (i64 x = 0, y = r, d = 1 - r; x <= y; ++x) {
        plot(x, y), plot(-x, y), plot(x, -y), plot(-x, -y);
        plot(y, x), plot(-y, x), plot(y, -x), plot(-y, -x);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
    }
}

// Whether the circle certainly draws nothing in rows rowLo..rowHi, told at the cost of
// two sums, which is what most circles cost a band. Rounding moves the centre and the
// radius by half a pixel each at most, and the sums in double of floats that can reach
// the screen are exact to far less than the margin. (NaN is not told, and refused later.)
inline bool missesRows(const CircleDraw& d, i64 rowLo, i64 rowHi) {
    const double row = d.y, reach = d.radius;
    return row + reach + 2 < static_cast<double>(rowLo) || row - reach - 2 > static_cast<double>(rowHi);
}

// The first x in lo..hi whose octant height is at most `height` (the height never
// grows with x); hi + 1 when there is none.
i64 firstAtMost(i64 r, i64 lo, i64 hi, i64 height) {
    while (lo <= hi) {
        const i64 mid = lo + (hi - lo) / 2;
        if (octantHeight(r, mid) <= height) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

}  // namespace

Framebuffer::Framebuffer() { pixels_.fill(backgroundColour); }

void Framebuffer::clear() {
    if (version_ == blankVersion_) return;
    pixels_.fill(backgroundColour);
    blankVersion_ = ++version_;
}

void Framebuffer::setPixel(int x, int y, int colour) {
    if (!validColour(colour) || x < 0 || x > maxX || y < 0 || y > maxY) return;
    std::uint8_t& p = pixels_[y * screenWidth + x];
    if (p == colour) return;
    p = static_cast<std::uint8_t>(colour);
    ++version_;
}

void Framebuffer::line(float x0f, float y0f, float x1f, float y1f, int colour) {
    if (!validColour(colour)) return;
    double x0 = x0f;
    double y0 = y0f;
    double x1 = x1f;
    double y1 = y1f;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    x0 = std::nearbyint(x0);
    y0 = std::nearbyint(y0);
    x1 = std::nearbyint(x1);
    y1 = std::nearbyint(y1);
    const auto far = [](double v) { return std::fabs(v) > exactLimit; };
    if (far(x0) || far(y0) || far(x1) || far(y1)) {
        if (!clipToMarginBox(x0, y0, x1, y1)) return;
        x0 = std::nearbyint(x0);
        y0 = std::nearbyint(y0);
        x1 = std::nearbyint(x1);
        y1 = std::nearbyint(y1);
    }
    const i64 ax = static_cast<i64>(x0);
    const i64 ay = static_cast<i64>(y0);
    const i64 bx = static_cast<i64>(x1);
    const i64 by = static_cast<i64>(y1);

    Plotter put{pixels_.data(), static_cast<std::uint8_t>(colour)};
    if (std::llabs(bx - ax) >= std::llabs(by - ay)) {
        bresenham(ax, ay, bx, by, maxX, [&](i64 x, i64 y) { put(x, y); });
    } else {
        bresenham(ay, ax, by, bx, maxY, [&](i64 y, i64 x) { put(x, y); });
    }
    if (put.changed) ++version_;
}

void Framebuffer::circle(float cx, float cy, float radius, int colour) {
    if (circleRows(CircleDraw{cx, cy, radius, colour}, 0, maxY)) ++version_;
}

void Framebuffer::circles(const CircleDraw* draws, std::size_t count, std::size_t bands, const ForEach& forEach) {
    bands = std::clamp<std::size_t>(bands, 1, screenHeight);
    if (bands == 1 || count == 0) {
        for (std::size_t k = 0; k < count; ++k) circle(draws[k].x, draws[k].y, draws[k].radius, draws[k].colour);
        return;
    }
    // A batch of draws at a time, so that the flags below stay small.
    constexpr std::size_t batch = std::size_t{1} << 16;
    const std::size_t held = std::min(count, batch);
    // changed[band * held + k]: draw k of the batch changed a pixel of that band.
    std::vector<std::uint8_t> changed(bands * held);
    for (std::size_t first = 0; first < count; first += batch) {
        const CircleDraw* const part = draws + first;
        const std::size_t n = std::min(batch, count - first);
        forEach(bands, [&](std::size_t band) {
            const i64 top = static_cast<i64>(band * screenHeight / bands);
            const i64 bottom = static_cast<i64>((band + 1) * screenHeight / bands) - 1;
            std::uint8_t* mine = changed.data() + band * held;
            for (std::size_t k = 0; k < n; ++k) {
                mine[k] = !missesRows(part[k], top, bottom) && circleRows(part[k], top, bottom);
            }
        });
        std::uint8_t* any = changed.data();
        for (std::size_t band = 1; band < bands; ++band) {
            const std::uint8_t* mine = changed.data() + band * held;
            for (std::size_t k = 0; k < n; ++k) any[k] |= mine[k];
        }
        for (std::size_t k = 0; k < n; ++k) version_ += any[k];
    }
}

bool Framebuffer::circleRows(const CircleDraw& draw, long long rowLo, long long rowHi) {
    if (!validColour(draw.colour)) return false;
    if (!std::isfinite(draw.x) || !std::isfinite(draw.y) || !std::isfinite(draw.radius)) return false;
    const double cxd = std::nearbyint(static_cast<double>(draw.x));
    const double cyd = std::nearbyint(static_cast<double>(draw.y));
    const double rd = std::nearbyint(static_cast<double>(draw.radius));
    if (rd < 0.0 || rd > maxCircleRadius) return false;
    if (cxd + rd < 0.0 || cxd - rd > maxX || cyd + rd < rowLo || cyd - rd > rowHi) return false;
    // The bounding box meets the screen, so the centre is within 2^30 + 640 of it.
    const i64 cx = static_cast<i64>(cxd);
    const i64 cy = static_cast<i64>(cyd);
    const i64 r = static_cast<i64>(rd);

    // Every outline pixel lies at a squared distance of at least r^2 - r from the
    // centre; when all four corners of the rows drawn are nearer, they sit inside the
    // ring.
    const i64 fx = std::max(std::llabs(cx), std::llabs(cx - maxX));
    const i64 fy = std::max(std::llabs(cy - rowLo), std::llabs(cy - rowHi));
    if (fx * fx + fy * fy < r * r - r) return false;

    Plotter put{pixels_.data(), static_cast<std::uint8_t>(draw.colour), rowLo, rowHi};
    if (r == 0) {
        put(cx, cy);
        return put.changed;
    }
    // Small circles and circles wholly inside the rows drawn (most of them): the
    // textbook midpoint loop over the whole octant, the same steps as the walk below,
    // clipped only where the circle reaches out of those rows.
    if (cx - r >= 0 && cx + r <= maxX && cy - r >= rowLo && cy + r <= rowHi) {
        std::uint8_t* const centre = pixels_.data() + cy * screenWidth + cx;
        const std::uint8_t c = put.colour;
        bool changed = false;
        midpointOctant(r, [&](i64 dx, i64 dy) {
            std::uint8_t& p = centre[dy * screenWidth + dx];
            changed |= p != c;
            p = c;
        });
        return changed;
    }
    if (r <= smallRadius) {
        midpointOctant(r, [&](i64 dx, i64 dy) { put(cx + dx, cy + dy); });
        return put.changed;
    }

    // The midpoint algorithm walks x = 0..xEnd of one octant and mirrors each point
    // eight ways. For a big circle most of that walk is off the screen, so only the
    // x ranges in which some mirror image can land in the rows drawn are walked, each
    // entered at its closed-form height.
    i64 xEnd = static_cast<i64>(rd / std::sqrt(2.0));
    while (xEnd + 1 <= octantHeight(r, xEnd + 1)) ++xEnd;
    while (xEnd > octantHeight(r, xEnd)) --xEnd;

    struct Range {
        i64 lo, hi;
    };
    // In four images x moves the column (cx +- x) and the height y the row (cy +- y);
    // in four x moves the row (cy +- x).
    const Range columns[2] = {{-cx, maxX - cx}, {cx - maxX, cx}};
    std::array<Range, 6> ranges{};
    std::size_t used = 0;
    if (cy - r >= rowLo && cy + r <= rowHi) {
        // Every height's row is drawn: the columns alone bound the first four images.
        for (const Range& c : columns) ranges[used++] = c;
    } else {
        // The x at which the height's row, cy + y or cy - y, is one of the rows drawn.
        auto heightsIn = [&](i64 yLo, i64 yHi) {
            return Range{firstAtMost(r, 0, xEnd, yHi), firstAtMost(r, 0, xEnd, yLo - 1) - 1};
        };
        const Range heights[2] = {heightsIn(rowLo - cy, rowHi - cy), heightsIn(cy - rowHi, cy - rowLo)};
        for (const Range& c : columns) {
            for (const Range& h : heights) ranges[used++] = Range{std::max(c.lo, h.lo), std::min(c.hi, h.hi)};
        }
    }
    ranges[used++] = Range{rowLo - cy, rowHi - cy};
    ranges[used++] = Range{cy - rowHi, cy - rowLo};
    for (std::size_t k = 0; k < used; ++k) {
        ranges[k].lo = std::max<i64>(ranges[k].lo, 0);
        ranges[k].hi = std::min(ranges[k].hi, xEnd);
    }
    std::sort(ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(used),
              [](const Range& a, const Range& b) { return a.lo < b.lo; });

    i64 next = 0;  // first x not walked yet
    for (std::size_t k = 0; k < used; ++k) {
        const Range& range = ranges[k];
        const i64 lo = std::max(range.lo, next);
        if (lo > range.hi) continue;
        i64 y = octantHeight(r, lo);
        i64 d = (lo + 1) * (lo + 1) + y * (y - 1) - r * r;
        for (i64 x = lo; x <= range.hi; ++x) {
            put(cx + x, cy + y);
            put(cx - x, cy + y);
            put(cx + x, cy - y);
            put(cx - x, cy - y);
            put(cx + y, cy + x);
            put(cx - y, cy + x);
            put(cx + y, cy - x);
            put(cx - y, cy - x);
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
        }
        next = range.hi + 1;
    }
    return put.changed;
}

void Framebuffer::glyph(int col, int row, unsigned char ch, int colour) {
    if (!validColour(colour)) return;
    if (col < 0 || col >= screenWidth / 8 || row < 0 || row >= screenHeight / 16) return;
    const auto fg = static_cast<std::uint8_t>(colour);
    bool changed = false;
    for (int gy = 0; gy < 16; ++gy) {
        const unsigned bits = font8x16[ch][gy];
        std::uint8_t* out = &pixels_[(row * 16 + gy) * screenWidth + col * 8];
        for (int gx = 0; gx < 8; ++gx) {
            const std::uint8_t p = (bits & (0x80u >> gx)) ? fg : backgroundColour;
            changed |= out[gx] != p;
            out[gx] = p;
        }
    }
    if (changed) ++version_;
}

void Framebuffer::scrollUp(int pixels) {
    if (pixels <= 0) return;
    if (pixels >= screenHeight) {
        clear();
        return;
    }
    const std::size_t kept = static_cast<std::size_t>(screenHeight - pixels) * screenWidth;
    std::memmove(pixels_.data(), pixels_.data() + static_cast<std::size_t>(pixels) * screenWidth, kept);
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(kept), pixels_.end(), backgroundColour);
    ++version_;
}

}  // namespace vantorel
