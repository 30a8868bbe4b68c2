// The kernel's results hang on the last bit of atan, sin and cos. SLEEF's deterministic
// forms give the same bits whatever the lane width: the portable scalar form, the SSE2
// form and the AVX form, on the inputs the kernel passes them.

#include <gtest/gtest.h>

#include <emmintrin.h>
#include <sleef.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernel/lanes.h"

namespace vantorel::testing {
void avxSinCosAtan(const double* in, std::size_t count, double* sin, double* cos, double* atan);
}

namespace vantorel {
namespace {

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Inputs as the kernel makes them, 400,000 of each kind.
std::vector<double> inputs(const std::string& kind) {
    std::mt19937_64 random(std::hash<std::string>{}(kind));
    std::vector<double> in;
    auto floatBits = [&random] { return std::bit_cast<float>(static_cast<std::uint32_t>(random())); };
    for (int k = 0; k < 400000; ++k) {
        if (kind == "reduced angles") {
            // A reduced angle in degrees, stored, then converted to radians and stored.
            const float degrees = std::uniform_real_distribution<float>(0, 90)(random);
            in.push_back(static_cast<float>(static_cast<double>(degrees) * 3.1415927f / 180.0));
        } else if (kind == "quotients of coordinate differences") {
            const float u = static_cast<float>(std::uniform_real_distribution<double>(-700, 700)(random));
            const float v = static_cast<float>(std::uniform_real_distribution<double>(-700, 700)(random));
            in.push_back(static_cast<double>(v) / u);
        } else {
            // Quotients of any two floats: every exponent, infinities and NaN among them.
            in.push_back(static_cast<double>(floatBits()) / floatBits());
        }
    }
    return in;
}

TEST(SleefForms, ScalarSse2AndAvxGiveTheSameBits) {
    const bool avx = __builtin_cpu_supports("avx");
    for (const std::string kind : {"reduced angles", "quotients of coordinate differences", "quotients of any floats"}) {
        const std::vector<double> in = inputs(kind);
        const std::size_t n = in.size();
        std::vector<double> avxSin(n), avxCos(n), avxAtan(n);
        if (avx) testing::avxSinCosAtan(in.data(), n, avxSin.data(), avxCos.data(), avxAtan.data());
        for (std::size_t k = 0; k + 2 <= n; k += 2) {
            const __m128d x = _mm_loadu_pd(&in[k]);
            const Sleef___m128d_2 sc = Sleef_cinz_sincosd2_u10sse2(x);
            alignas(16) double sse2Sin[2], sse2Cos[2], sse2Atan[2];
            _mm_store_pd(sse2Sin, sc.x);
            _mm_store_pd(sse2Cos, sc.y);
            _mm_store_pd(sse2Atan, Sleef_cinz_atand2_u10sse2(x));
            for (std::size_t l = 0; l < 2; ++l) {
                const double v = in[k + l];
                const Sleef_double_2 portable = Sleef_cinz_sincosd1_u10purec(v);
                const double portableAtan = Sleef_cinz_atand1_u10purec(v);
                ASSERT_TRUE(same(portable.x, sse2Sin[l]) && same(portable.y, sse2Cos[l]) &&
                            same(portableAtan, sse2Atan[l]))
                    << kind << ": SSE2 differs at " << std::hexfloat << v;
                const lanes::SinCos<double> mine = lanes::sinCos(v);
                ASSERT_TRUE(same(portable.x, mine.sin) && same(portable.y, mine.cos) && same(portableAtan, lanes::atan(v)))
                    << kind << ": the scalar calls differ at " << std::hexfloat << v;
                if (avx) {
                    ASSERT_TRUE(same(portable.x, avxSin[k + l]) && same(portable.y, avxCos[k + l]) &&
                                same(portableAtan, avxAtan[k + l]))
                        << kind << ": AVX differs at " << std::hexfloat << v;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantorel
