// Checks the kernel's own sin, cos and atan (kernel/lane_math.h) against high-precision
// references:
//   sin and cos at every float of [0, f32(PI) / 2] widened to double (the arguments the
//     kernel passes; 1,070,141,404 of them),
//   atan at a large random sample of the doubles it is passed (quotients of floats of
//     every size, quotients of coordinate differences) and at chosen edges.
// Each result is screened against the long double function; a result whose error in
// units in the last place (ulp) of the double result might be near 1/2 (where correct
// rounding is decided) or near 1 is recomputed with __float128. Reports the largest
// error, the share of correctly rounded results, the share equal bit for bit to the C
// library's double functions, and checks that every vector path this CPU runs gives the
// scalar form's bits. Exit status 0 when every error is at most 1 ulp and every path
// agrees.
//
// Also counts the positive floats for which the C library's pow(f, 0.5) differs from
// sqrt(f), which the zoom now uses.
//
//     vantorel_trig_check [--threads N] [--atan-sample N] [--hard-cases FILE]
//
// --hard-cases writes the arguments of the largest errors and of the results nearest
// to a halfway point, for tools/make_trig_fixture.py.

#include <quadmath.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernel/gravity_pass.h"
#include "kernel/lanes.h"
#include "kernel/tick_plan.h"

namespace {

using vantorel::SimdPath;

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// The spacing of doubles at y (y rounded to double), subnormals included.
long double ulpAt(long double y) {
    const double d = std::fabs(static_cast<double>(y));
    if (d < 0x1p-1022) return 0x1p-1074L;
    return std::ldexp(1.0L, std::ilogb(d) - 52);
}

// (result - exact) / ulp of the exact value; 0 when both are NaN or both the same infinity.
template <class Exact>
long double errorIn(double result, Exact exact) {
    if (std::isnan(static_cast<double>(exact))) return std::isnan(result) ? 0 : INFINITY;
    if (std::isinf(static_cast<double>(exact)) || exact == 0)
        return same(result, static_cast<double>(exact)) ? 0 : INFINITY;
    return static_cast<long double>((static_cast<Exact>(result) - exact) /
                                    static_cast<Exact>(ulpAt(static_cast<long double>(exact))));
}

struct Case {
    double argument;
    double error;  // ulps, signed
};

struct Tally {
    std::uint64_t count = 0, correctlyRounded = 0, equalToLibrary = 0, rechecked = 0, pathDifferences = 0;
    double worst = 0;
    double worstArgument = 0;
    std::vector<Case> largest;   // the largest errors
    std::vector<Case> nearHalf;  // the errors nearest to +-1/2

    static constexpr std::size_t kept = 24;

    void keep(std::vector<Case>& list, Case c, const std::function<double(const Case&)>& badness) {
        if (list.size() < kept) {
            list.push_back(c);
        } else {
            auto least = std::min_element(list.begin(), list.end(),
                                          [&](const Case& a, const Case& b) { return badness(a) < badness(b); });
            if (badness(c) > badness(*least)) *least = c;
        }
    }

    void add(double argument, long double error, bool libraryEqual) {
        ++count;
        const long double size = std::fabs(error);
        if (size < 0.5L) ++correctlyRounded;
        if (libraryEqual) ++equalToLibrary;
        if (size > worst) worst = static_cast<double>(size), worstArgument = argument;
        const Case c{argument, static_cast<double>(error)};
        if (size > 0.5L) keep(largest, c, [](const Case& k) { return std::fabs(k.error); });
        keep(nearHalf, c, [](const Case& k) { return -std::fabs(std::fabs(k.error) - 0.5); });
    }

    void merge(const Tally& other) {
        count += other.count, correctlyRounded += other.correctlyRounded, equalToLibrary += other.equalToLibrary;
        rechecked += other.rechecked, pathDifferences += other.pathDifferences;
        if (other.worst > worst) worst = other.worst, worstArgument = other.worstArgument;
        for (const Case& c : other.largest) keep(largest, c, [](const Case& k) { return std::fabs(k.error); });
        for (const Case& c : other.nearHalf)
            keep(nearHalf, c, [](const Case& k) { return -std::fabs(std::fabs(k.error) - 0.5); });
    }
};

// Screens with the long double reference and decides doubtful cases with __float128.
template <class Long, class Quad>
long double checkedError(double x, double result, Long longReference, Quad quadReference, Tally& tally) {
    const long double screened = errorIn(result, longReference(static_cast<long double>(x)));
    const long double size = std::fabs(screened);
    if (std::fabs(size - 0.5L) < 0x1p-8L || size > 1 - 0x1p-8L) {
        ++tally.rechecked;
        return errorIn(result, quadReference(static_cast<__float128>(x)));
    }
    return screened;
}

std::vector<SimdPath> vectorPaths() {
    std::vector<SimdPath> paths;
    for (SimdPath p : {SimdPath::sse2, SimdPath::avx, SimdPath::avx512}) {
        if (vantorel::pathAvailable(p)) paths.push_back(p);
    }
    return paths;
}

constexpr std::size_t block = 4096;

// One block of sin and cos arguments: the scalar form against the references and the
// library, every vector path against the scalar form.
void checkSinCos(const double* x, std::size_t n, Tally& sinTally, Tally& cosTally) {
    double sinOut[block], cosOut[block], pathSin[block], pathCos[block];
    for (std::size_t k = 0; k < n; ++k) {
        const vantorel::lanes::SinCos<double> sc = vantorel::lanes::sinCos(x[k]);
        sinOut[k] = sc.sin, cosOut[k] = sc.cos;
        const long double es = checkedError(
            x[k], sc.sin, [](long double v) { return sinl(v); }, [](__float128 v) { return sinq(v); }, sinTally);
        const long double ec = checkedError(
            x[k], sc.cos, [](long double v) { return cosl(v); }, [](__float128 v) { return cosq(v); }, cosTally);
        sinTally.add(x[k], es, same(sc.sin, std::sin(x[k])));
        cosTally.add(x[k], ec, same(sc.cos, std::cos(x[k])));
    }
    for (SimdPath path : vectorPaths()) {
        vantorel::sinCosOnPath(path, x, n, pathSin, pathCos);
        for (std::size_t k = 0; k < n; ++k) {
            if (!same(pathSin[k], sinOut[k])) ++sinTally.pathDifferences;
            if (!same(pathCos[k], cosOut[k])) ++cosTally.pathDifferences;
        }
    }
}

void checkAtan(const double* x, std::size_t n, Tally& tally) {
    double out[block], pathOut[block];
    for (std::size_t k = 0; k < n; ++k) {
        out[k] = vantorel::lanes::atan(x[k]);
        const long double e = checkedError(
            x[k], out[k], [](long double v) { return atanl(v); }, [](__float128 v) { return atanq(v); }, tally);
        tally.add(x[k], e, same(out[k], std::atan(x[k])));
    }
    for (SimdPath path : vectorPaths()) {
        vantorel::atanOnPath(path, x, n, pathOut);
        for (std::size_t k = 0; k < n; ++k) {
            if (!same(pathOut[k], out[k])) ++tally.pathDifferences;
        }
    }
}

// atan's edges: zeros, the smallest and largest doubles, infinities, NaN, the interval
// boundaries of the reduction and the neighbours of each, with both signs.
std::vector<double> atanEdges() {
    std::vector<double> edges;
    const double inf = std::numeric_limits<double>::infinity();
    const double points[] = {0x1p-1074, 0x1p-1022, 0x1p-60, 0x1p-27, 0x1p-26, 0.25,    0.5,   0.72,    1.0,
                             1.39,      2.0,       4.0,     0x1p27,  0x1p53,  0x1p100, 1e300, DBL_MAX, inf};
    for (double p : points) {
        for (double q : {p, std::nextafter(p, 0.0), std::nextafter(p, inf)}) {
            edges.push_back(q);
            edges.push_back(-q);
        }
    }
    edges.push_back(0.0);
    edges.push_back(-0.0);
    edges.push_back(std::numeric_limits<double>::quiet_NaN());
    return edges;
}

void report(const char* name, const Tally& t) {
    const double n = static_cast<double>(t.count);
    std::printf(
        "%s: %llu arguments, largest error %.4f ulp (at %a), correctly rounded %.4f %%, equal to the C "
        "library's %.4f %%, rechecked in __float128 %llu, vector paths differing %llu\n",
        name, static_cast<unsigned long long>(t.count), t.worst, t.worstArgument,
        100.0 * static_cast<double>(t.correctlyRounded) / n, 100.0 * static_cast<double>(t.equalToLibrary) / n,
        static_cast<unsigned long long>(t.rechecked), static_cast<unsigned long long>(t.pathDifferences));
}

void writeHardCases(const std::string& file, const char* name, const Tally& t) {
    FILE* out = std::fopen(file.c_str(), "a");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::exit(2);
    }
    for (const std::vector<Case>* list : {&t.largest, &t.nearHalf}) {
        for (const Case& c : *list) std::fprintf(out, "%s %a\n", name, c.argument);
    }
    std::fclose(out);
}

// pow(f, 0.5) against sqrt over the positive floats [first, last) as bit patterns: how
// many differ (the zoom's speed factor was the first, and is now the second).
std::uint64_t powDifferences(std::uint64_t first, std::uint64_t last) {
    std::uint64_t differ = 0;
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const double f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!same(std::pow(f, 0.5), std::sqrt(f))) ++differ;
    }
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = vantorel::availableCores();
    std::uint64_t atanSample = 300'000'000;
    std::string hardCases;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--threads" && k + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++k], nullptr, 10));
        } else if (a == "--atan-sample" && k + 1 < argc) {
            atanSample = std::strtoull(argv[++k], nullptr, 10);
        } else if (a == "--hard-cases" && k + 1 < argc) {
            hardCases = argv[++k];
        } else {
            std::fprintf(stderr, "usage: vantorel_trig_check [--threads N] [--atan-sample N] [--hard-cases FILE]\n");
            return 2;
        }
    }
    if (threads == 0) threads = 1;

    // The work, in blocks: every float from +0 to f32(PI) / 2 as bit patterns; float
    // angles uniform in that range and doubles uniform in [0, pi / 2) (10,000 blocks); atan's sample, half quotients of
    // floats of every size, half quotients of coordinate differences; pow against sqrt over every positive float (and
    // +infinity).
    const float halfPi = 3.1415927f / 2.0f;
    const std::uint64_t sinCosCount = std::uint64_t{std::bit_cast<std::uint32_t>(halfPi)} + 1;
    const std::uint64_t sinCosBlocks = (sinCosCount + block - 1) / block;
    const std::uint64_t uniformBlocks = 20'000;
    const std::uint64_t atanBlocks = (atanSample + block - 1) / block;
    const std::uint64_t powFirst = 1, powLast = std::uint64_t{std::bit_cast<std::uint32_t>(INFINITY)} + 1;
    const std::uint64_t powChunk = std::uint64_t{1} << 22;
    const std::uint64_t powBlocks = (powLast - powFirst + powChunk - 1) / powChunk;
    const std::uint64_t allBlocks = sinCosBlocks + uniformBlocks + atanBlocks + powBlocks;

    std::atomic<std::uint64_t> next{0};
    Tally sinAll, cosAll, sinUniform, cosUniform, sinDouble, cosDouble, atanAny, atanCoordinates;
    std::uint64_t powDiffer = 0;
    std::mutex lock;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            Tally sinMine, cosMine, sinUniformMine, cosUniformMine, sinDoubleMine, cosDoubleMine, atanAnyMine,
                atanCoordinatesMine;
            std::uint64_t powMine = 0;
            double x[block];
            for (std::uint64_t b; (b = next.fetch_add(1)) < allBlocks;) {
                // Each sampled block its own seed: the same sample whatever the thread count.
                std::mt19937_64 random(b);
                if (b < sinCosBlocks) {
                    const std::uint64_t first = b * block;
                    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, sinCosCount - first));
                    for (std::size_t k = 0; k < n; ++k)
                        x[k] = std::bit_cast<float>(static_cast<std::uint32_t>(first + k));
                    checkSinCos(x, n, sinMine, cosMine);
                } else if ((b -= sinCosBlocks) < uniformBlocks) {
                    if (b % 2 == 0) {
                        std::uniform_real_distribution<float> angle(0.0f, halfPi);
                        for (std::size_t k = 0; k < block; ++k) x[k] = angle(random);
                        checkSinCos(x, block, sinUniformMine, cosUniformMine);
                    } else {
                        // The lab's sums pass doubles of [0, pi / 2).
                        std::uniform_real_distribution<double> angle(0.0, 1.5707963267948966);
                        for (std::size_t k = 0; k < block; ++k) x[k] = angle(random);
                        checkSinCos(x, block, sinDoubleMine, cosDoubleMine);
                    }
                } else if ((b -= uniformBlocks) < atanBlocks) {
                    if (b % 2 == 0) {
                        auto anyFloat = [&random] {
                            return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
                        };
                        for (std::size_t k = 0; k < block; ++k) x[k] = static_cast<double>(anyFloat()) / anyFloat();
                        checkAtan(x, block, atanAnyMine);
                    } else {
                        // A difference of two stored coordinates over another.
                        std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
                        for (std::size_t k = 0; k < block; ++k) {
                            const float v = coordinate(random) - coordinate(random);
                            const float u = coordinate(random) - coordinate(random);
                            x[k] = static_cast<double>(v) / u;
                        }
                        checkAtan(x, block, atanCoordinatesMine);
                    }
                } else {
                    b -= atanBlocks;
                    powMine +=
                        powDifferences(powFirst + b * powChunk, std::min(powLast, powFirst + (b + 1) * powChunk));
                }
            }
            const std::lock_guard<std::mutex> hold(lock);
            sinAll.merge(sinMine), cosAll.merge(cosMine), sinUniform.merge(sinUniformMine);
            cosUniform.merge(cosUniformMine), sinDouble.merge(sinDoubleMine), cosDouble.merge(cosDoubleMine);
            atanAny.merge(atanAnyMine), atanCoordinates.merge(atanCoordinatesMine);
            powDiffer += powMine;
        });
    }
    for (std::thread& t : pool) t.join();
    const std::vector<double> edges = atanEdges();
    checkAtan(edges.data(), edges.size(), atanAny);

    report("sin, every float", sinAll);
    report("cos, every float", cosAll);
    report("sin, angles uniform in value", sinUniform);
    report("cos, angles uniform in value", cosUniform);
    report("sin, doubles uniform in [0, pi / 2)", sinDouble);
    report("cos, doubles uniform in [0, pi / 2)", cosDouble);
    report("atan, quotients of floats of every size and the edges", atanAny);
    report("atan, quotients of coordinate differences", atanCoordinates);
    std::printf("pow(f, 0.5) differs from sqrt(f) for %llu of the %llu positive floats (+infinity among them)\n",
                static_cast<unsigned long long>(powDiffer), static_cast<unsigned long long>(powLast - powFirst));
    if (!hardCases.empty()) {
        std::remove(hardCases.c_str());
        writeHardCases(hardCases, "sin", sinAll);
        writeHardCases(hardCases, "cos", cosAll);
        writeHardCases(hardCases, "sin", sinDouble);
        writeHardCases(hardCases, "cos", cosDouble);
        writeHardCases(hardCases, "atan", atanAny);
        writeHardCases(hardCases, "atan", atanCoordinates);
    }
    bool ok = sinAll.count == sinCosCount;
    for (const Tally* t :
         {&sinAll, &cosAll, &sinUniform, &cosUniform, &sinDouble, &cosDouble, &atanAny, &atanCoordinates}) {
        ok = ok && t->worst <= 1.0 && t->pathDifferences == 0;
    }
    std::printf("%s\n", ok ? "every error at most 1 ulp, every path the same bits" : "FAILED");
    return ok ? 0 : 1;
}
