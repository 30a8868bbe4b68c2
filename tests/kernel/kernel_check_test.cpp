// Arguments no user input can give, at the kernel's edges: each stops the program with
// the broken condition in every build, instead of reading or writing past a table.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "kernel/kernel.h"
#include "kernel/tick_plan.h"
#include "kernel/work_team.h"
#include "support/hard_systems.h"

namespace vantorel {
namespace {

struct CheckCase {
    const char* name;
    std::function<void()> call;
    const char* condition;  // a part of the condition the message quotes
};

// Five bodies; the plans below cover steps 2 to 4 of them.
Model fiveBodies() { return testing::hardSystem(17, 5); }

const CheckCase cases[] = {
    {"gravity step of body 0",
     [] {
         Model m = fiveBodies();
         gravityStep(m, 0);
     },
     "i >= 1"},
    {"gravity step beyond the table",
     [] {
         Model m = fiveBodies();
         gravityStep(m, 6);
     },
     "i <= b.length"},
    {"shifts of a step before the plan",
     [] {
         TickPlan plan(1);
         plan.prepare(fiveBodies(), 2, 4);
         plan.shifts(1);
     },
     "step >= first_"},
    {"shifts of a step after the plan",
     [] {
         TickPlan plan(1);
         plan.prepare(fiveBodies(), 2, 4);
         plan.shifts(5);
     },
     "shifts_.size"},
    {"result of a step after the plan",
     [] {
         TickPlan plan(1);
         plan.prepare(fiveBodies(), 2, 4);
         plan.result(5);
     },
     "results_.size"},
    {"result of a step of a body the table did not hold",
     [] {
         Model m = fiveBodies();
         m.bodyCount = 3;
         m.reallocateTable(3);
         TickPlan plan(1);
         plan.prepare(m, 2, 5);
         plan.result(4);
     },
     "heldLength_"},
    {"a job of more items than the claim word holds",
     [] {
         WorkTeam team(0);
         team.run(WorkTeam::maxItems + 1, [](std::size_t) {});
     },
     "count <= maxItems"},
};

TEST(KernelCheckDeathTest, ArgumentsOutsideTheContractStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CheckCase& c : cases) {
        EXPECT_DEATH(c.call(), std::string("internal error: .*") + c.condition) << c.name;
    }
}

TEST(KernelCheckDeathTest, TheEdgesOfTheContractAreAccepted) {
    Model m = fiveBodies();
    gravityStep(m, 5);
    m.bodyCount = 3;
    EXPECT_FALSE(gravityStep(m, 5)) << "a body the table holds beyond the walk is left alone";
    TickPlan plan(1);
    plan.prepare(fiveBodies(), 2, 4);
    plan.shifts(2), plan.shifts(4), plan.result(2), plan.result(4);
    WorkTeam(0).run(0, [](std::size_t) {});
}

}  // namespace
}  // namespace vantorel
