// The program's integrator against the reference, on the stored Earth and Moon.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "format/system_storage.h"
#include "platform/files.h"
#include "lab/comparison.h"
#include "kernel/kernel.h"
#include "support/model_support.h"

namespace vantorel {
namespace {

using testing::fixturePath;

// The Earth and the Moon typed at scale 1, entered with `centre` and zoomed so that
// they are 100 pixels apart (ticks of 1960 s): a month is about 1194 ticks. In
// moon-earth.sys the Moon is body 1, the one the view follows.
Model earthAndMoon(const char* centre, const char* file = "systems/earth-moon.sys") {
    FileLayer files;
    Result<LoadedSystem> loaded = loadSystemFile(files, fixturePath(file));
    EXPECT_TRUE(loaded.ok) << loaded.reason;
    Model model;
    model.setStartValues();
    adoptLoadedSystem(model, std::move(loaded.value), "earth-moon.sys");
    model.state.currentBody = 1;
    setUpViewBox(model.state, centre);
    const float zoom = 2.6041667e-7f;
    model.state.scale = static_cast<float>(static_cast<double>(zoom) * model.state.scale);
    rescaleAboutCentre(model, zoom);
    return model;
}

constexpr int month = 1194;

struct Compared {
    std::string csv;      // without the reference_drift column
    std::vector<double> referenceDrifts;
    std::string summary;  // up to the reference's drift
    double largest = 0;
    double drift = 0;
};

Compared compare(const char* centre, std::uint64_t refinement, const char* file = "systems/earth-moon.sys",
                 double* farthestShift = nullptr) {
    Model model = earthAndMoon(centre, file);
    Comparison comparison(model, refinement);
    std::ostringstream out;
    Comparison::writeHeader(out);
    comparison.writeRows(out);
    double farthest = 0;
    for (int tick = 1; tick <= month; ++tick) {
        comparison.advanceTick();
        comparison.writeRows(out);
        farthest = std::max(farthest, std::hypot(model.state.viewShift.x, model.state.viewShift.y));
    }
    if (farthestShift) *farthestShift = farthest;
    Compared run;
    std::istringstream rows(out.str());
    for (std::string line; std::getline(rows, line);) {
        const std::size_t cut = line.rfind(',');
        run.csv += line.substr(0, cut) + '\n';
        if (!line.starts_with("tick,")) run.referenceDrifts.push_back(std::stod(line.substr(cut + 1)));
    }
    run.summary = comparison.summary();
    run.summary.erase(run.summary.rfind(", reference"));
    run.largest = comparison.largest().metres;
    run.drift = comparison.drift().value_or(NAN);
    EXPECT_EQ(comparison.reference().cappedTicks(), 0u);
    return run;
}

// Halving every sub-step of the reference changes nothing the comparison prints to
// its precision (separations to 6 digits, the program's drift); the reference's own
// drift stays far below the program's.
TEST(Comparison, ReferenceHasConvergedAtThePrintedPrecision) {
    const Compared base = compare("n", 1);
    const Compared halved = compare("n", 2);
    EXPECT_EQ(base.csv, halved.csv);
    EXPECT_EQ(base.summary, halved.summary);
    ASSERT_EQ(base.referenceDrifts.size(), halved.referenceDrifts.size());
    for (std::size_t k = 0; k < base.referenceDrifts.size(); ++k) {
        EXPECT_LT(std::abs(base.referenceDrifts[k]), 1e-10) << k;
        EXPECT_LT(std::abs(base.referenceDrifts[k] - halved.referenceDrifts[k]), 1e-10) << k;
    }
    EXPECT_GT(std::abs(base.drift), 1e3 * 1e-10);
}

// The separations are measured in the inertial frame: following the Moon, the view
// shifts the system 5 pixels at a time, up to 100 pixels (3.8e8 m) away from where
// it started, and still the program's Moon stays within a few thousand kilometres of
// the reference's, as when the view pages only at the screen's edges. (Not the same
// figure: the shifts put the bodies at other pixel coordinates, where the singles
// round their small velocity components differently.)
TEST(Comparison, TheViewsShiftsAreUndone) {
    double paging = -1, following = -1;
    const Compared paged = compare("n", 1, "systems/moon-earth.sys", &paging);
    const Compared followed = compare("y", 1, "systems/moon-earth.sys", &following);
    EXPECT_EQ(paging, 0);
    EXPECT_GT(following, 3e8);
    EXPECT_LT(followed.largest, 0.02 * following);
    EXPECT_LT(followed.largest, 2 * paged.largest);
    EXPECT_GT(followed.largest, 0.5 * paged.largest);
}

TEST(Comparison, RowsPerBodyWithBothDrifts) {
    Model model = earthAndMoon("n");
    Comparison comparison(model);
    std::ostringstream out;
    Comparison::writeHeader(out);
    comparison.writeRows(out);
    // At tick 0 both start from the same numbers.
    EXPECT_EQ(out.str(),
              "tick,time_s,body,separation_m,drift,reference_drift\n"
              "0,0,1,0,0,0\n"
              "0,0,2,0,0,0\n");
    comparison.advanceTick();
    std::ostringstream one;
    comparison.writeRows(one);
    EXPECT_TRUE(one.str().starts_with("1,1959.59178,1,")) << one.str();
    EXPECT_NE(one.str().find("\n1,1959.59178,2,"), std::string::npos) << one.str();
}

}  // namespace
}  // namespace vantorel
