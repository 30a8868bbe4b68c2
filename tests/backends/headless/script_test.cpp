// The headless key script: its classroom events, its bounds, and the keys it hands
// to the program.

#include "backends/headless/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "platform/framebuffer.h"
#include "platform/text_console.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

using testing::TempDir;
using testing::writeFile;

Result<std::vector<ScriptEvent>> parse(const std::string& text) {
    std::istringstream in(text);
    return parseScript(in);
}

TEST(ScriptControls, FunctionKeysAreControlsAndOtherNamesStayKeys) {
    const Result<std::vector<ScriptEvent>> script =
        parse("key f1\nkey F8\nkey f11\nkey f\nkey F\nstatus strip.txt\nkey f10\nkey F12\n");
    ASSERT_TRUE(script.ok) << script.reason;
    ASSERT_EQ(script.value.size(), 7u);
    const struct {
        ScriptEvent::Kind kind;
        Action action;
        int line;
    } expected[] = {
        {ScriptEvent::Kind::control, Action::help, 1},
        {ScriptEvent::Kind::control, Action::record, 2},
        {ScriptEvent::Kind::control, Action::fullScreen, 3},
        {ScriptEvent::Kind::typed, Action::help, 4},  // one character is that key: f, then F
        {ScriptEvent::Kind::status, Action::help, 6},
        {ScriptEvent::Kind::control, Action::numbers, 7},
        {ScriptEvent::Kind::control, Action::projector, 8},
    };
    for (std::size_t i = 0; i < script.value.size(); ++i) {
        const ScriptEvent& e = script.value[i];
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        if (e.kind == ScriptEvent::Kind::control) {
            EXPECT_EQ(e.action, expected[i].action) << i;
            EXPECT_EQ(e.line, expected[i].line) << i;
        }
    }
    ASSERT_EQ(script.value[3].keys.size(), 2u);
    EXPECT_EQ(script.value[3].keys[0].ch, 'f');
    EXPECT_EQ(script.value[3].keys[1].ch, 'F');
    EXPECT_EQ(script.value[4].path, "strip.txt");
    EXPECT_EQ(script.value[4].line, 6);
}

// Keys stay two bytes each however they are written: a script of nothing but `key`
// lines, up to its size bound, holds one run of keys, not an event a line.
TEST(Script, KeyLinesAreStoredAsCompactlyAsTypedOnes) {
    std::string text;
    std::size_t keys = 0;
    while (text.size() + 64 < maxScriptBytes) {
        text += "key a\nkey space\nkey enter\n";
        keys += 3;
    }
    const Result<std::vector<ScriptEvent>> script = parse(text + "type xy\nwait 3\nkey backspace\n");
    ASSERT_TRUE(script.ok) << script.reason;
    ASSERT_EQ(script.value.size(), 3u);
    EXPECT_EQ(script.value[0].kind, ScriptEvent::Kind::typed);
    EXPECT_EQ(script.value[0].keys.size(), keys + 3);  // the typed line joins the run
    EXPECT_EQ(script.value[0].keys.capacity(), keys + 3);
    EXPECT_EQ(script.value[0].keys[keys].ch, 'x');
    EXPECT_EQ(script.value[1].kind, ScriptEvent::Kind::wait);
    ASSERT_EQ(script.value[2].keys.size(), 1u);
    EXPECT_EQ(sizeof(Key), 2u);
}

TEST(ScriptControls, KeysWithoutAnActionAndAStatusWithoutAPathAreRefused) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"type\nkey f13\n",
         "line 2: unknown key \"f13\" (space, enter, backspace, ctrl-c, one character, or f1 to f12)"},
        {"key f010\n", "line 1: unknown key \"f010\""},
        {"key f0\n", "line 1: unknown key \"f0\""},
        {"status\n", "line 1: status needs a path"},
    };
    for (const auto& c : cases) {
        const Result<std::vector<ScriptEvent>> script = parse(c.text);
        EXPECT_FALSE(script.ok) << c.text;
        EXPECT_TRUE(script.reason.starts_with(c.error)) << script.reason;
        EXPECT_TRUE(script.value.empty());
    }
}

// A script longer than the bound, or with a longer line, is refused with a reason
// before anything runs, however it arrives.
TEST(Script, SizeAndLineLengthAreBounded) {
    ASSERT_EQ(maxScriptBytes, 16777216u);
    ASSERT_EQ(maxScriptLineBytes, 1048576u);
    const std::string longKeys = "keys " + std::string(maxScriptLineBytes - 5, 'a');  // a line of the bound
    const struct {
        const char* name;
        std::string text;
        std::string error;  // empty: taken
    } cases[] = {
        {"line at the bound", longKeys + "\n", ""},
        {"line at the bound with CR LF", longKeys + "\r\n", ""},
        {"line one byte over", longKeys + "a\ntype x\n", "line 1: longer than 1048576 bytes"},
        {"long line later", "type x\n# note\n" + longKeys + "aa", "line 3: longer than 1048576 bytes"},
        {"script at the bound", std::string(maxScriptBytes - 1, '\n') + "#", ""},
        {"script one byte over", std::string(maxScriptBytes, '\n') + "#", "longer than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<std::vector<ScriptEvent>> parsed = parse(c.text);
        EXPECT_EQ(parsed.ok, c.error.empty());
        EXPECT_EQ(parsed.reason, c.error);
        if (!parsed.ok) {
            EXPECT_TRUE(parsed.value.empty());
        }
    }
}

// An endless source of bytes (here a large sparse file of zero bytes, as a device that
// never ends would give, four times the bound) is read only up to the bound; a
// directory is refused.
TEST(Script, LoadRefusesEndlessInputAndDirectories) {
    TempDir dir;
    const std::string zeros = (dir / "zeros").string();
    writeFile(zeros, "");
    std::filesystem::resize_file(zeros, std::uintmax_t{1} << 26);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {zeros, zeros + ": longer than 16777216 bytes"},
        {dir.path().string(), "cannot read script " + dir.path().string() + ": Is a directory"},
        {(dir / "missing").string(),
         "cannot read script " + (dir / "missing").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const Result<std::vector<ScriptEvent>> parsed = loadScript(c.path);
        EXPECT_FALSE(parsed.ok) << c.path;
        EXPECT_EQ(parsed.reason, c.error);
    }
}

// Keys of every kind of line reach the program in the order written, across waits
// and actions; a wait holds back only what follows it.
TEST(Script, KeysArriveInTheOrderWritten) {
    TempDir dir;
    const std::string dump = (dir / "dump.txt").string();
    Result<std::vector<ScriptEvent>> parsed = parse(
        "keys ab\ntype c\nkey space\nkey enter\nwait 2\nkey backspace\nscreen " + dump + "\nkeys d\nkey ctrl-c\n");
    ASSERT_TRUE(parsed.ok) << parsed.reason;

    struct Quiet final : StateReporter {
        void writeStateCsv(std::ostream&) const override {}
        void writeModelDump(std::ostream&) const override {}
    } reporter;
    Framebuffer screen;
    TextConsole console(screen);
    HeadlessPlatform platform(std::move(parsed.value));
    platform.attach(screen, console, reporter);

    auto text = [](Key key) {
        switch (key.kind) {
            case KeyKind::enter:
                return std::string("<enter>");
            case KeyKind::backspace:
                return std::string("<backspace>");
            case KeyKind::ctrlC:
                return std::string("<ctrl-c>");
            case KeyKind::character:
                break;
        }
        return std::string(1, static_cast<char>(key.ch));
    };
    std::string keys;
    for (int i = 0; i < 6; ++i) keys += text(platform.waitKey());
    EXPECT_EQ(keys, "abc<enter> <enter>");
    // The wait holds the next key back from polling until two ticks have run.
    EXPECT_FALSE(platform.pollKey());
    platform.tickCompleted();
    EXPECT_FALSE(platform.pollKey());
    platform.tickCompleted();
    const auto next = platform.pollKey();
    ASSERT_TRUE(next);
    EXPECT_EQ(text(*next), "<backspace>");
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_EQ(text(platform.waitKey()), "d");  // the screen event runs on the way
    EXPECT_TRUE(std::filesystem::exists(dump));
    EXPECT_EQ(text(platform.waitKey()), "<ctrl-c>");
    EXPECT_THROW(platform.waitKey(), ProgramExit);
}

}  // namespace
}  // namespace vantorel
