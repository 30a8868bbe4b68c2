// Arbitrary bytes as a system file. The reader either succeeds with a count the
// program can hold and a table of exactly the bodies that count walks, or fails with
// a reason to show; and what it read, written out again, reads back to the same file.
// Swapping CR and LF throughout changes nothing the reader finds.
// Run with -rss_limit_mb=2048 -malloc_limit_mb=512: a file claiming millions of
// bodies must not cost their memory before it holds them.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_format.h"
#include "format/system_file.h"
#include "model/model.h"

namespace {

using namespace vantorel;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkTable(const LoadedSystem& system) {
    check(std::isfinite(system.bodyCount) && std::isfinite(system.recommendedScale));
    check(system.bodyCount <= maxBodyCount);
    check(std::nearbyint(static_cast<double>(system.bodyCount)) >= 0.0);
    const BodyTable& b = system.bodies;
    const std::size_t n = walkLength(system.bodyCount);
    check(b.x.size() == n && b.y.size() == n && b.speed.size() == n && b.heading.size() == n && b.radius.size() == n &&
          b.mass.size() == n);
    for (const auto* column : {&b.x, &b.y, &b.speed, &b.heading, &b.radius, &b.mass}) {
        for (float v : *column) check(std::isfinite(v));
    }
}

// CR and LF are read alike, each taking the other after it as one line end, so a
// file with the two bytes swapped throughout reads the same.
void checkLineEndsMirrored(const std::uint8_t* data, std::size_t size, const Result<LoadedSystem>& outcome) {
    std::string swapped(reinterpret_cast<const char*>(data), size);
    for (char& c : swapped) c = c == '\r' ? '\n' : c == '\n' ? '\r' : c;
    StringByteSource source(swapped);
    const Result<LoadedSystem> mirrored = readSystemFile(source);
    check(mirrored.ok == outcome.ok && mirrored.reason == outcome.reason);
    const LoadedSystem& a = outcome.value;
    const LoadedSystem& b = mirrored.value;
    check(a.bodyCount == b.bodyCount && a.recommendedScale == b.recommendedScale);
    check(a.bodies.x == b.bodies.x && a.bodies.y == b.bodies.y && a.bodies.speed == b.bodies.speed &&
          a.bodies.heading == b.bodies.heading && a.bodies.radius == b.bodies.radius && a.bodies.mass == b.bodies.mass);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StringByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    const Result<LoadedSystem> outcome = readSystemFile(source);
    checkLineEndsMirrored(data, size, outcome);
    if (!outcome.ok) {
        check(!outcome.reason.empty());
        return 0;
    }
    checkTable(outcome.value);

    // Every value read shows a display form that reads back to a value of the same
    // display form, so the written file is a fixed point of writing after reading.
    // A count just below a whole number is written exactly, so the file it gives
    // holds as many bodies as it claims and loads back. A value shown as 1E+28 or
    // 1E-38 reads back as the float shown 9.999999E+27 or 9.999999E-39, so a file
    // with such a form settles one writing later.
    Model model;
    model.bodyCount = outcome.value.bodyCount;
    model.state.recommendedScale = outcome.value.recommendedScale;
    model.bodies = outcome.value.bodies;
    check(!unwritableValue(model));
    const std::string written = systemFileText(model);
    StringByteSource again(written);
    const Result<LoadedSystem> reread = readSystemFile(again);
    check(reread.ok);
    checkTable(reread.value);
    check(walkLength(reread.value.bodyCount) == walkLength(model.bodyCount));
    Model second;
    second.bodyCount = reread.value.bodyCount;
    second.state.recommendedScale = reread.value.recommendedScale;
    second.bodies = reread.value.bodies;
    const std::string rewritten = systemFileText(second);
    if (rewritten == written) return 0;
    check(written.find("1E+28") != std::string::npos || written.find("1E-38") != std::string::npos);
    StringByteSource third(rewritten);
    const Result<LoadedSystem> settled = readSystemFile(third);
    check(settled.ok);
    Model last;
    last.bodyCount = settled.value.bodyCount;
    last.state.recommendedScale = settled.value.recommendedScale;
    last.bodies = settled.value.bodies;
    check(systemFileText(last) == rewritten);
    return 0;
}
