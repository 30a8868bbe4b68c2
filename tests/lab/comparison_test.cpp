// The program's integrator against the reference, on the stored Earth and Moon.

#include "lab/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "format/system_storage.h"
#include "kernel/kernel.h"
#include "platform/files.h"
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
    std::string csv;  // without the reference_drift column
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

// Bodies whose numbers are no longer finite in the program have no separation from the
// reference: the summary says how many were left out, and gives no figure for them.
TEST(Comparison, SaysHowManyBodiesBecameNonFiniteAndGivesThemNoSeparation) {
    const struct {
        const char* name;
        std::vector<Body> bodies;
        std::vector<std::string> said;
        std::vector<std::string> unsaid;
    } cases[] = {
        {"both fly off past the largest float at once",
         {{3.4e38f, 240, 3.4e38f, 90, 2, 1}, {3.4e38f, 250, 3.4e38f, 90, 2, 1}},
         {": no separation, 2 bodies became non-finite and were left out; energy drift"},
         {"largest separation"}},
        {"both do in the second tick, equal to the reference until then",
         {{320, 240, 3e38f, 90, 2, 1}, {330, 240, 3e38f, 270, 2, 1}},
         {": largest separation 0 m, 2 bodies became non-finite and were left out; energy drift"},
         {}},
        {"one of three does",
         {{320, 240, 3e38f, 90, 2, 1}, {100, 100, 0, 90, 2, 1}, {500, 400, 0, 90, 2, 1}},
         {"largest separation ", ", 1 body became non-finite and was left out; energy drift"},
         {}},
        {"none does", {{100, 100, 0, 90, 2, 1}, {500, 400, 0, 90, 2, 1}}, {"largest separation "}, {"non-finite"}},
    };
    for (const auto& c : cases) {
        Model model;
        model.setStartValues();
        model.bodyCount = static_cast<float>(c.bodies.size());
        model.create();
        for (std::size_t k = 0; k < c.bodies.size(); ++k) model.bodies.setBody(k + 1, c.bodies[k]);
        model.state.currentBody = 1;
        setUpViewBox(model.state, "n");
        Comparison comparison(model);
        for (int tick = 0; tick < 3; ++tick) comparison.advanceTick();
        const std::string summary = comparison.summary();
        for (const std::string& text : c.said)
            EXPECT_NE(summary.find(text), std::string::npos) << c.name << "\n" << summary;
        for (const std::string& text : c.unsaid)
            EXPECT_EQ(summary.find(text), std::string::npos) << c.name << "\n" << summary;
    }
}

}  // namespace
}  // namespace vantorel
