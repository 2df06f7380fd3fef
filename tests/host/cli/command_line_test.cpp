/*
 * Pins down how the command's text inputs are read and refused. parseCommandLine turns arguments
 * into a CommandLine or throws UsageError, frameFileName and hasFramePattern expand and detect
 * runs of '#', and namesCanMeet compares two such names. ParamTextTest goes a step further and
 * parses values against the parameters of a live TestInvert instance, where a bad value throws
 * HostError. Refusals are matched by a part of their message, so rewording an error in the program
 * means changing the tables here too.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ParamText.h"
#include "TestBundles.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace cli {
namespace {

TEST(CommandLineTest, ReadsEveryOption) {
  const CommandLine cl = parseCommandLine({"-i", "in.exr", "-o", "out.####.png", "--frames", "1-48", "--look",
                                           "Classic CRT", "--blur-look", "Tilt-Shift", "--set", "pitch=4",
                                           "--set", "mix@12.5=0.5", "--scale", "0.5", "--cpus", "3", "--bundle",
                                           "X.ofx.bundle"});
  EXPECT_EQ(cl.input, "in.exr");
  EXPECT_EQ(cl.output, "out.####.png");
  EXPECT_TRUE(cl.hasFrames);
  EXPECT_EQ(cl.firstFrame, 1);
  EXPECT_EQ(cl.lastFrame, 48);
  EXPECT_EQ(cl.look, "Classic CRT");
  EXPECT_EQ(cl.blurLook, "Tilt-Shift");
  ASSERT_EQ(cl.sets.size(), 2u);
  EXPECT_EQ(cl.sets[0].name, "pitch");
  EXPECT_FALSE(cl.sets[0].keyed);
  EXPECT_EQ(cl.sets[0].value, "4");
  EXPECT_EQ(cl.sets[1].name, "mix");
  EXPECT_TRUE(cl.sets[1].keyed);
  // 12.5 is exact in binary, as is the scale 0.5, so plain equality is enough.
  EXPECT_EQ(cl.sets[1].time, 12.5);
  EXPECT_EQ(cl.scale, 0.5);
  EXPECT_EQ(cl.cpus, 3u);
  EXPECT_EQ(cl.bundle, "X.ofx.bundle");
  // A leading minus belongs to the number and the next hyphen separates: -5-3 runs from -5 to 3.
  EXPECT_EQ(parseCommandLine({"--frames", "-5-3"}).firstFrame, -5);
  // A lone number stands for the last frame too.
  EXPECT_EQ(parseCommandLine({"--frames", "7"}).lastFrame, 7);
  // Only the first '=' splits the name from the value; later ones belong to the value.
  EXPECT_EQ(parseCommandLine({"--set", "presetName=a=b"}).sets[0].value, "a=b");
}

TEST(CommandLineTest, RefusesMistakesNamingThem) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames", "9-2"}, "the last frame comes before the first"},
      {{"--frames", "a-b"}, "--frames takes FIRST-LAST"},
      {{"--time", "x"}, "--time takes a number"},
      {{"--time", "1", "--frames", "1-2"}, "either --time or --frames"},
      {{"--scale", "0"}, "--scale takes a render scale from 0.0001 to 1"},
      {{"--scale", "1.5"}, "--scale takes a render scale from 0.0001 to 1"},
      {{"--cpus", "0"}, "--cpus takes a count"},
      {{"--set", "novalue"}, "--set takes NAME=VALUE"},
      {{"--set", "=3"}, "--set takes NAME=VALUE"},
      {{"--set", "mix@soon=1"}, "'soon' is not a time"},
      {{"--output"}, "--output needs a value"},
      {{"--wat"}, "unknown argument '--wat'"},
  };
  for (const Case& c : cases) {
    try {
      parseCommandLine(c.args);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test through GoogleTest.
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(CommandLineTest, RefusesValuesThatDoNotFitLikeOtherBadValues) {
  // Frame numbers and counts are ints; a smaller scale would leave no picture.
  struct Case {
    // A frame range is bounded by its count as well as its ends: both ends of 0-2147483647 fit an
    // int, but it holds 2147483648 frames, one too many.
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--time", "1e10"}, "--time takes a number from -2147483648 to 2147483647, got '1e10'"},
      {{"--time", "-2147483649"}, "--time takes a number from"},
      {{"--time", "2147483648"}, "--time takes a number from"},
      {{"--frames", "0-2147483647"}, "--frames takes FIRST-LAST in whole frames, at most 2147483647 of them"},
      {{"--frames", "-2147483648-2147483647"}, "--frames takes FIRST-LAST"},
      {{"--frames", "0-99999999999"}, "--frames takes FIRST-LAST"},
      {{"--scale", "1e-300"}, "--scale takes a render scale from 0.0001 to 1, got '1e-300'"},
      {{"--scale", "0.00009"}, "--scale takes a render scale from 0.0001 to 1"},
      {{"-i", ""}, "-i needs a file name, got an empty one"},
      {{"-o", ""}, "-o needs a file name"},
      {{"--bundle", ""}, "--bundle needs a file name"},
  };
  for (const Case& c : cases) {
    try {
      parseCommandLine(c.args);
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The largest values that fit are taken.
  EXPECT_EQ(parseCommandLine({"--time", "2147483647.5"}).time, 2147483647.5);
  // The lowest int itself is taken; one less is refused in the table above.
  EXPECT_EQ(parseCommandLine({"--time", "-2147483648"}).time, -2147483648.0);
  // Starting at 1 instead of 0 leaves exactly 2147483647 frames, the most allowed.
  EXPECT_EQ(parseCommandLine({"--frames", "1-2147483647"}).lastFrame, 2147483647);
  EXPECT_EQ(parseCommandLine({"--frames", "2147483646-2147483647"}).firstFrame, 2147483646);
  EXPECT_EQ(parseCommandLine({"--scale", "0.0001"}).scale, 0.0001);
  // The time of a keyed value is not held to the int range that --time has.
  EXPECT_EQ(parseCommandLine({"--set", "mix@1e308=1"}).sets[0].time, 1e308);
}

TEST(CommandLineTest, FrameNamesPadEachRunOfHashes) {
  // The length of a run is the least number of digits, filled up with zeros.
  EXPECT_EQ(frameFileName("out.####.png", 7), "out.0007.png");
  // A number longer than its run widens the name. Cutting it to one digit would give frames 123
  // and 13 the same file.
  EXPECT_EQ(frameFileName("out.#.png", 123), "out.123.png");
  EXPECT_EQ(frameFileName("a##_b###.exr", 5), "a05_b005.exr");
  // The minus sign comes on top of the four digits.
  EXPECT_EQ(frameFileName("out.####.png", -3), "out.-0003.png");
  EXPECT_EQ(frameFileName("still.png", 9), "still.png");
  // "\\#" is a '#' of the name; other backslashes stay.
  EXPECT_EQ(frameFileName("take\\#2.####.png", 7), "take#2.0007.png");
  // The escape is resolved even in a name without a run.
  EXPECT_EQ(frameFileName("take\\#2.png", 7), "take#2.png");
  EXPECT_EQ(frameFileName("a\\b_##.png", 7), "a\\b_07.png");
  // The backslash covers only the first '#'; the two after it form a run, so frame 7 gives 07.
  EXPECT_EQ(frameFileName("x\\###.png", 7), "x#07.png");
  EXPECT_FALSE(hasFramePattern("take\\#2.png"));
  EXPECT_TRUE(hasFramePattern("take\\#2.#.png"));
}

TEST(CommandLineTest, NamesMeetWhenSomeFramesGiveTheSameText) {
  struct Case {
    const char* a;
    const char* b;
    // Whether some frame numbers make both names the same text: a##b.png at frame 123 gives
    // a123b.png, so those two meet.
    bool meet;
  } cases[] = {
      {"d/in.####.png", "d/in.####.png", true},
      {"d/in.####.png", "d/in.#####.png", true},  // frame 12345 in both
      {"d/in.####.png", "d/in.0005.png", true},
      {"d/in.####.png", "d/in.-0005.png", true},
      {"d/in.####.png", "d/in.5.png", false},  // four digits at least
      {"d/in.####.png", "d/out.####.png", false},
      {"d/in.####.png", "d/in.####.v2.png", false},
      {"d/in.####.png", "e/in.####.png", false},
      {"d/a#b.png", "d/a#b#.png", false},
      {"d/a##b.png", "d/a123b.png", true},
      {"d/take\\#2.png", "d/take#2.png", false},  // a literal '#' against a run
      {"d/take\\#2.png", "d/take\\#2.png", true},
      {"d/x.png", "d/x.png", true},
      {"d/x.png", "d/y.png", false},
  };
  for (const Case& c : cases) {
    // Asked both ways round, since the answer must not depend on which name comes first.
    EXPECT_EQ(namesCanMeet(c.a, c.b), c.meet) << c.a << " / " << c.b;
    EXPECT_EQ(namesCanMeet(c.b, c.a), c.meet) << c.b << " / " << c.a;
  }
}

// Gives each test a fresh filter instance of TestInvert, whose parameters define the names, ranges
// and options the texts are checked against.
class ParamTextTest : public ::testing::Test {
 protected:
  ParamTextTest() {
    // Before `::` only namespaces and types are looked up, so `host::` still means the namespace
    // although `host` alone is the member.
    plugin = host::Plugin::load(host, host::testing::bundlePath("TestInvert"));
    instance = plugin->createInstance(kOfxImageEffectContextFilter, host::InstanceSettings{});
  }
  // Returns the refusal's message, or an empty string if the text was accepted. Searching the
  // empty string finds nothing, so a value wrongly taken fails the expectations below.
  std::string error(const std::string& name, const std::string& text) {
    try {
      parseParamValue(findParam(*instance, name), text);
    } catch (const host::HostError& e) {
      return e.what();
    }
    return "";
  }
  // Members are destroyed in reverse order, so the instance goes before its plug-in and the
  // plug-in before the host; keep this order.
  host::Host host;
  std::unique_ptr<host::Plugin> plugin;
  std::unique_ptr<host::Instance> instance;
};

TEST_F(ParamTextTest, ParsesEachKind) {
  struct Case {
    const char* name;
    const char* text;
    // Every kind in this table comes back as numbers: a boolean as 0 or 1, an option as its index,
    // whether given by label or by number.
    std::vector<double> numbers;
  } cases[] = {
      {"amount", "0.25", {0.25}}, {"amount", "1", {1}},         {"center", "10, -2.5", {10, -2.5}},
      {"count", "10", {10}},      {"flag", "off", {0}},         {"flag", "yes", {1}},
      {"mode", "Copy \"as is\"", {1}}, {"mode", "0", {0}},      {"tint", "2,0.5,0", {2, 0.5, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseParamValue(findParam(*instance, c.name), c.text).numbers, c.numbers) << c.name << "=" << c.text;
  // A string parameter fills `text` instead of `numbers`, and its space is kept.
  EXPECT_EQ(parseParamValue(findParam(*instance, "label"), "a b").text, "a b");
}

TEST_F(ParamTextTest, RefusesValuesNamingTheRangeOptionsOrNames) {
  EXPECT_NE(error("amount", "1.5").find("'amount' (Double): '1.5' is outside its range 0 .. 1"), std::string::npos);
  EXPECT_NE(error("count", "11").find("outside its range 0 .. 10"), std::string::npos);
  EXPECT_NE(error("count", "2.5").find("not a whole number"), std::string::npos);
  EXPECT_NE(error("amount", "abc").find("not a number"), std::string::npos);
  // Number readers such as strtod accept "nan", and a check for being below or above a range does
  // not catch it, so it needs a refusal of its own.
  EXPECT_NE(error("amount", "nan").find("not a number"), std::string::npos);
  EXPECT_NE(error("center", "1").find("needs 2 comma-separated numbers"), std::string::npos);
  EXPECT_NE(error("flag", "maybe").find("not a boolean"), std::string::npos);
  // Options are listed with their index and a quoted label, in which inner quotes are escaped.
  EXPECT_NE(error("mode", "Shuffle").find("not one of its options: 0 \"Invert\", 1 \"Copy \\\"as is\\\"\""),
            std::string::npos);
  // The two options have the indices 0 and 1, so 2 is the first one past the end.
  EXPECT_NE(error("mode", "2").find("not one of its options"), std::string::npos);
  const std::string unknown = error("amuont", "1");
  EXPECT_NE(unknown.find("unknown parameter 'amuont'; known parameters: amount, center, mode"), std::string::npos)
      << unknown;
  EXPECT_EQ(unknown.find("Main"), std::string::npos);  // pages and groups are not parameters one sets
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
