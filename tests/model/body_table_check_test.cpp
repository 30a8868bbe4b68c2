// A body number outside the table is a programming error: the check stops the
// program at once, in every build, instead of reading past the storage.

#include <gtest/gtest.h>

#include "model/model.h"

namespace vantorel {
namespace {

TEST(BodyTableDeathTest, NumbersOutsideTheTableStopTheProgram) {
    BodyTable table;
    table.reallocate(2);
    for (const std::size_t number : {std::size_t{0}, std::size_t{3}}) {
        EXPECT_DEATH(table.body(number), "number >= 1 && number <= length\\(\\)") << number;
        EXPECT_DEATH(table.setBody(number, Body{}), "internal error") << number;
    }
    table.setBody(2, Body{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(table.body(2), (Body{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace vantorel
