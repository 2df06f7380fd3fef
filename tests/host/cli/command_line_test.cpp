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
  EXPECT_EQ(cl.sets[1].time, 12.5);
  EXPECT_EQ(cl.scale, 0.5);
  EXPECT_EQ(cl.cpus, 3u);
  EXPECT_EQ(cl.bundle, "X.ofx.bundle");
  EXPECT_EQ(parseCommandLine({"--frames", "-5-3"}).firstFrame, -5);
  EXPECT_EQ(parseCommandLine({"--frames", "7"}).lastFrame, 7);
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
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(CommandLineTest, FrameNamesPadEachRunOfHashes) {
  EXPECT_EQ(frameFileName("out.####.png", 7), "out.0007.png");
  EXPECT_EQ(frameFileName("out.#.png", 123), "out.123.png");
  EXPECT_EQ(frameFileName("a##_b###.exr", 5), "a05_b005.exr");
  EXPECT_EQ(frameFileName("out.####.png", -3), "out.-0003.png");
  EXPECT_EQ(frameFileName("still.png", 9), "still.png");
}

class ParamTextTest : public ::testing::Test {
 protected:
  ParamTextTest() {
    plugin = host::Plugin::load(host, host::testing::bundlePath("TestInvert"));
    instance = plugin->createInstance(kOfxImageEffectContextFilter, host::InstanceSettings{});
  }
  std::string error(const std::string& name, const std::string& text) {
    try {
      parseParamValue(findParam(*instance, name), text);
    } catch (const host::HostError& e) {
      return e.what();
    }
    return "";
  }
  host::Host host;
  std::unique_ptr<host::Plugin> plugin;
  std::unique_ptr<host::Instance> instance;
};

TEST_F(ParamTextTest, ParsesEachKind) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<double> numbers;
  } cases[] = {
      {"amount", "0.25", {0.25}}, {"amount", "1", {1}},         {"center", "10, -2.5", {10, -2.5}},
      {"count", "10", {10}},      {"flag", "off", {0}},         {"flag", "yes", {1}},
      {"mode", "Copy \"as is\"", {1}}, {"mode", "0", {0}},      {"tint", "2,0.5,0", {2, 0.5, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseParamValue(findParam(*instance, c.name), c.text).numbers, c.numbers) << c.name << "=" << c.text;
  EXPECT_EQ(parseParamValue(findParam(*instance, "label"), "a b").text, "a b");
}

TEST_F(ParamTextTest, RefusesValuesNamingTheRangeOptionsOrNames) {
  EXPECT_NE(error("amount", "1.5").find("'amount' (Double): '1.5' is outside its range 0 .. 1"), std::string::npos);
  EXPECT_NE(error("count", "11").find("outside its range 0 .. 10"), std::string::npos);
  EXPECT_NE(error("count", "2.5").find("not a whole number"), std::string::npos);
  EXPECT_NE(error("amount", "abc").find("not a number"), std::string::npos);
  EXPECT_NE(error("amount", "nan").find("not a number"), std::string::npos);
  EXPECT_NE(error("center", "1").find("needs 2 comma-separated numbers"), std::string::npos);
  EXPECT_NE(error("flag", "maybe").find("not a boolean"), std::string::npos);
  EXPECT_NE(error("mode", "Shuffle").find("not one of its options: 0 \"Invert\", 1 \"Copy \\\"as is\\\"\""),
            std::string::npos);
  EXPECT_NE(error("mode", "2").find("not one of its options"), std::string::npos);
  const std::string unknown = error("amuont", "1");
  EXPECT_NE(unknown.find("unknown parameter 'amuont'; known parameters: amount, center, mode"), std::string::npos)
      << unknown;
  EXPECT_EQ(unknown.find("Main"), std::string::npos);  // pages and groups are not parameters one sets
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
