// The kernel's own sin, cos and atan (kernel/lane_math.h). The kernel's results hang on
// their last bits: every path must give the scalar form's bits, and each must stay
// within one unit in the last place of the exact value. tools/trig_check.cpp checks
// every float argument of sin and cos; here the stored hard cases (the largest errors
// and the results nearest a halfway point it found, with exact values from mpmath,
// tools/make_trig_fixture.py) and samples of the paths.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/gravity_pass.h"
#include "kernel/lanes.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::fixturePath;

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

struct HardCase {
    std::string function;  // sin, cos or atan
    double argument;
    double exact;     // the exact value rounded to double
    double exactLow;  // the rest of it, rounded
};

std::vector<HardCase> hardCases() {
    std::ifstream in(fixturePath("trig/hard_cases.txt"));
    std::vector<HardCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string function, argument, exact, exactLow;
        fields >> function >> argument >> exact >> exactLow;
        cases.push_back({function, std::strtod(argument.c_str(), nullptr), std::strtod(exact.c_str(), nullptr),
                         std::strtod(exactLow.c_str(), nullptr)});
    }
    return cases;
}

double scalar(const std::string& function, double x) {
    if (function == "sin") return lanes::sinCos(x).sin;
    if (function == "cos") return lanes::sinCos(x).cos;
    return lanes::atan(x);
}

// (result - exact) in units in the last place of the exact value exact + exactLow.
double ulpError(double result, double exact, double exactLow) {
    const double size = std::fabs(exact);
    double ulp = size < 0x1p-1022 ? 0x1p-1074 : std::ldexp(1.0, std::ilogb(size) - 52);
    // Just below a power of two the doubles are twice as close.
    if (size >= 0x1p-1021 && std::ldexp(1.0, std::ilogb(size)) == size && exactLow * exact < 0) ulp /= 2;
    return ((result - exact) - exactLow) / ulp;
}

TEST(LaneMath, HardCasesStayWithinOneUlpOfTheExactValue) {
    const std::vector<HardCase> cases = hardCases();
    ASSERT_GE(cases.size(), 100u) << "the fixture trig/hard_cases.txt is missing or short";
    std::size_t correctlyRounded = 0;
    for (const HardCase& c : cases) {
        const double result = scalar(c.function, c.argument);
        if (!std::isfinite(c.exact)) {
            EXPECT_TRUE(same(result, c.exact)) << c.function << "(" << std::hexfloat << c.argument << ") = " << result;
            continue;
        }
        const double error = ulpError(result, c.exact, c.exactLow);
        EXPECT_LE(std::fabs(error), 1.0) << c.function << "(" << std::hexfloat << c.argument << ") = " << result
                                         << ", exact " << c.exact << " + " << c.exactLow << std::defaultfloat << ": "
                                         << error << " ulp";
        if (result == c.exact) ++correctlyRounded;
    }
    // Most of these are the hardest cases there are; the rest are the edges.
    ::testing::Test::RecordProperty("correctly_rounded", static_cast<int>(correctlyRounded));
}

// The values the program's arithmetic leans on, exactly.
TEST(LaneMath, EdgesGiveTheirExactValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double halfPi = 0x1.921fb54442d18p+0;
    struct {
        const char* function;
        double argument, expected;
    } const cases[] = {
        {"sin", 0.0, 0.0},
        {"cos", 0.0, 1.0},
        {"sin", 0x1p-149, 0x1p-149},  // the smallest float: sin x = x
        {"cos", 0x1p-149, 1.0},
        // f32(PI) / 2 lies just above pi / 2: its cosine is small and negative.
        {"cos", static_cast<double>(3.1415927f / 2.0f), -0x1.777a5cf72ceccp-25},
        {"sin", static_cast<double>(3.1415927f / 2.0f), 0x1.ffffffffffff7p-1},
        {"atan", 0.0, 0.0},
        {"atan", -0.0, -0.0},
        {"atan", 1.0, 0x1.921fb54442d18p-1},
        {"atan", inf, halfPi},
        {"atan", -inf, -halfPi},
        {"atan", 0x1p-1074, 0x1p-1074},
        {"atan", -0x1p-1074, -0x1p-1074},
        {"atan", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same(scalar(c.function, c.argument), c.expected))
            << c.function << "(" << std::hexfloat << c.argument << ") = " << scalar(c.function, c.argument)
            << ", expected " << c.expected;
    }
}

// Arguments shaped like the kernel's and the lab's, the hard cases, and atan's arguments
// of every size (infinities and NaN among them).
std::vector<double> sample(const std::string& kind) {
    std::mt19937_64 random(std::hash<std::string>{}(kind));
    std::vector<double> x;
    auto anyFloat = [&random] { return std::bit_cast<float>(static_cast<std::uint32_t>(random())); };
    if (kind == "hard cases") {
        for (const HardCase& c : hardCases()) x.push_back(c.argument);
        return x;
    }
    for (int k = 0; k < 200000; ++k) {
        if (kind == "reduced angles") {
            // A reduced angle in degrees, stored, then converted to radians and stored.
            const float degrees = std::uniform_real_distribution<float>(0, 90)(random);
            x.push_back(static_cast<float>(static_cast<double>(degrees) * 3.1415927f / 180.0));
        } else if (kind == "angles of the lab") {
            x.push_back(std::uniform_real_distribution<double>(0, 1.5707963267948966)(random));
        } else if (kind == "quotients of coordinate differences") {
            const float u = static_cast<float>(std::uniform_real_distribution<double>(-700, 700)(random));
            const float v = static_cast<float>(std::uniform_real_distribution<double>(-700, 700)(random));
            x.push_back(static_cast<double>(v) / u);
        } else {
            x.push_back(static_cast<double>(anyFloat()) / anyFloat());
        }
    }
    return x;
}

TEST(LaneMath, EveryPathGivesTheScalarBits) {
    std::vector<SimdPath> paths;
    for (SimdPath p : {SimdPath::sse2, SimdPath::avx, SimdPath::avx512, SimdPath::simd128}) {
        if (pathAvailable(p)) paths.push_back(p);
    }
    for (const std::string kind : {"reduced angles", "angles of the lab", "hard cases",
                                   "quotients of coordinate differences", "quotients of any floats"}) {
        const std::vector<double> x = sample(kind);
        const std::size_t n = x.size();
        const bool angles = kind != "quotients of coordinate differences" && kind != "quotients of any floats";
        for (SimdPath path : paths) {
            std::vector<double> s(n), c(n), a(n);
            sinCosOnPath(path, x.data(), n, s.data(), c.data());
            atanOnPath(path, x.data(), n, a.data());
            for (std::size_t k = 0; k < n; ++k) {
                if (angles && !(x[k] >= 0 && x[k] <= 2.35)) continue;  // sin and cos only where they are meant
                if (angles) {
                    const lanes::SinCos<double> sc = lanes::sinCos(x[k]);
                    ASSERT_TRUE(same(s[k], sc.sin) && same(c[k], sc.cos))
                        << kind << ": sin or cos on the " << pathName(path) << " path differs at " << std::hexfloat
                        << x[k];
                }
                ASSERT_TRUE(same(a[k], lanes::atan(x[k])))
                    << kind << ": atan on the " << pathName(path) << " path differs at " << std::hexfloat << x[k];
            }
        }
    }
#if !defined(__EMSCRIPTEN__)
    if (!pathAvailable(SimdPath::avx512)) std::cout << "(this CPU runs no AVX-512: that path was not compared)\n";
#endif
}

}  // namespace
}  // namespace vantorel
