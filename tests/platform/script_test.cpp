// The headless script's classroom events: function keys and the strip's text.

#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vantorel {
namespace {

// Each call gets its own stream, so the parser's line numbers start again at 1 for every text.
Result<std::vector<ScriptEvent>> parse(const std::string& text) {
    std::istringstream in(text);
    return parseScript(in);
}

TEST(ScriptControls, FunctionKeysAreControlsAndOtherNamesStayKeys) {
    const Result<std::vector<ScriptEvent>> script = parse("key f1\nkey F8\nkey f11\nkey f\nkey F\nstatus strip.txt\n");
    ASSERT_TRUE(script.ok) << script.reason;
    ASSERT_EQ(script.value.size(), 6u);
    // An action is compared just for control events and a character just for key events, so the
    // help and 0 in the other rows are fillers.
    const struct {
        ScriptEvent::Kind kind;
        Action action;
        unsigned char ch;
    } expected[] = {
        {ScriptEvent::Kind::control, Action::help, 0},
        {ScriptEvent::Kind::control, Action::record, 0},
        {ScriptEvent::Kind::control, Action::fullScreen, 0},
        {ScriptEvent::Kind::key, Action::help, 'f'},  // one character is that key
        {ScriptEvent::Kind::key, Action::help, 'F'},
        {ScriptEvent::Kind::status, Action::help, 0},
    };
    for (std::size_t i = 0; i < script.value.size(); ++i) {
        const ScriptEvent& e = script.value[i];
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        // No line of the script is dropped or split, so event i comes from line i + 1.
        EXPECT_EQ(e.line, static_cast<int>(i) + 1);
        if (e.kind == ScriptEvent::Kind::control) {
            EXPECT_EQ(e.action, expected[i].action) << i;
        }
        if (e.kind == ScriptEvent::Kind::key) {
            EXPECT_EQ(e.key.ch, expected[i].ch) << i;
        }
    }
    EXPECT_EQ(script.value[5].path, "strip.txt");
}

TEST(ScriptControls, KeysWithoutAnActionAndAStatusWithoutAPathAreRefused) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"type\nkey f10\n", "line 2: unknown key \"f10\""},
        {"key f12\n", "line 1: unknown key \"f12\""},
        {"key f0\n", "line 1: unknown key \"f0\""},
        {"status\n", "line 1: status needs a path"},
    };
    for (const auto& c : cases) {
        const Result<std::vector<ScriptEvent>> script = parse(c.text);
        EXPECT_FALSE(script.ok) << c.text;
        // Only the start is compared, so the reason may go on after the quoted part.
        EXPECT_TRUE(script.reason.starts_with(c.error)) << script.reason;
        // A refusal leaves no events behind, not even the one from the valid first line of the f10
        // case.
        EXPECT_TRUE(script.value.empty());
    }
}

}  // namespace
}  // namespace vantorel
