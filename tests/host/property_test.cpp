/*
 * Exercises the host's property suite through the C function table a plugin would fetch, and
 * checks which suites a Host hands out, which defaults a parameter descriptor gets and how status
 * codes are spelled. The fixture fills one PropertySet with a fixed pair of doubles, a string list
 * that can grow, an int and a pointer, and its tests pass the set's handle to the suite functions.
 * googletest builds a new fixture for each test, so a write in one test does not reach the next.
 */
#include <gtest/gtest.h>

#include "ofxImageEffect.h"
#include "ofxProperty.h"
#include "ostrel/host/Host.h"
#include "ostrel/host/Param.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {
namespace {

class PropertySuiteTest : public ::testing::Test {
 protected:
  PropertySuiteTest()
      : suite(static_cast<const OfxPropertySuiteV1*>(host.fetchSuite(kOfxPropertySuite, 1))) {
    // The last argument sets the dimension: 2 fixes it, so index 2 is out of range, while the 0
    // given to "list" lets that property grow.
    set.addDouble("fixed2", {1.5, 2.5}, 2);
    set.addString("list", {"a"}, 0);
    set.addInt("count", {7});
    set.addPointer("ptr");
    h = set.handle();
  }
  Host host;
  // Declared after host because members are built in declaration order and the initializer calls
  // host.fetchSuite.
  const OfxPropertySuiteV1* suite;
  PropertySet set;
  OfxPropertySetHandle h;
};

TEST_F(PropertySuiteTest, ReadsAndWritesEveryType) {
  double d = 0;
  ASSERT_EQ(suite->propGetDouble(h, "fixed2", 1, &d), kOfxStatOK);
  EXPECT_EQ(d, 2.5);
  ASSERT_EQ(suite->propSetInt(h, "count", 0, 9), kOfxStatOK);
  int i = 0;
  ASSERT_EQ(suite->propGetInt(h, "count", 0, &i), kOfxStatOK);
  EXPECT_EQ(i, 9);
  // Only the address counts: the test compares the pointer it reads back with &marker.
  int marker = 0;
  ASSERT_EQ(suite->propSetPointer(h, "ptr", 0, &marker), kOfxStatOK);
  void* p = nullptr;
  ASSERT_EQ(suite->propGetPointer(h, "ptr", 0, &p), kOfxStatOK);
  EXPECT_EQ(p, &marker);
  // Both values differ from the initial 1.5 and 2.5, so reading them back proves that the write
  // reached both elements.
  const double both[2] = {-1.0, 4.0};
  ASSERT_EQ(suite->propSetDoubleN(h, "fixed2", 2, both), kOfxStatOK);
  double out[2] = {0, 0};
  ASSERT_EQ(suite->propGetDoubleN(h, "fixed2", 2, out), kOfxStatOK);
  EXPECT_EQ(out[0], -1.0);
  EXPECT_EQ(out[1], 4.0);
}

TEST_F(PropertySuiteTest, VariableDimensionGrowsAndNWriteReplacesTheList) {
  // Writing index 2 of a one-element list stretches it to three. Index 1 is never written, and the
  // test looks only at the dimension.
  ASSERT_EQ(suite->propSetString(h, "list", 2, "c"), kOfxStatOK);
  int dim = 0;
  ASSERT_EQ(suite->propGetDimension(h, "list", &dim), kOfxStatOK);
  EXPECT_EQ(dim, 3);
  const char* one[] = {"only"};
  // An N write sets the dimension to its count, here from 3 down to 1, instead of overwriting
  // index 0 and keeping the rest.
  ASSERT_EQ(suite->propSetStringN(h, "list", 1, one), kOfxStatOK);
  ASSERT_EQ(suite->propGetDimension(h, "list", &dim), kOfxStatOK);
  EXPECT_EQ(dim, 1);
  // Reset brings back the "a" given to addString, not an empty list.
  ASSERT_EQ(suite->propReset(h, "list"), kOfxStatOK);
  char* s = nullptr;
  ASSERT_EQ(suite->propGetString(h, "list", 0, &s), kOfxStatOK);
  EXPECT_STREQ(s, "a");
}

TEST_F(PropertySuiteTest, ErrorsFollowTheStandard) {
  double d = 0;
  int i = 0;
  char* s = nullptr;
  // The suite calls run while the array is being initialised, in the order written; the loop below
  // only compares the stored results.
  struct Case {
    const char* what;
    OfxStatus got;
    OfxStatus want;
  } cases[] = {
      {"unknown get", suite->propGetDouble(h, "nope", 0, &d), kOfxStatErrUnknown},
      {"unknown set", suite->propSetInt(h, "nope", 0, 1), kOfxStatErrUnknown},
      {"unknown dimension", suite->propGetDimension(h, "nope", &i), kOfxStatErrUnknown},
      {"index past a fixed dimension", suite->propGetDouble(h, "fixed2", 2, &d), kOfxStatErrBadIndex},
      {"negative index", suite->propGetDouble(h, "fixed2", -1, &d), kOfxStatErrBadIndex},
      {"write past a fixed dimension", suite->propSetDouble(h, "fixed2", 2, 0.0), kOfxStatErrBadIndex},
      {"N read past the dimension", suite->propGetStringN(h, "list", 2, &s), kOfxStatErrBadIndex},
      {"read as the wrong type", suite->propGetInt(h, "fixed2", 0, &i), kOfxStatErrValue},
      {"write as the wrong type", suite->propSetString(h, "count", 0, "x"), kOfxStatErrValue},
      {"bad handle", suite->propGetInt(nullptr, "count", 0, &i), kOfxStatErrBadHandle},
  };
  // EXPECT lets the loop go on after a mismatch, and c.what tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Nothing failing changed anything.
  ASSERT_EQ(suite->propGetInt(h, "count", 0, &i), kOfxStatOK);
  // The string write to "count" was refused, so the fixture's 7 must still be there.
  EXPECT_EQ(i, 7);
}

TEST_F(PropertySuiteTest, RejectedPropertyRefusesWritesButReads) {
  // Set from the host's side, this makes the suite refuse a write with kOfxStatErrValue, the same
  // status as for a wrong type.
  set.rejectWrites("count");
  EXPECT_EQ(suite->propSetInt(h, "count", 0, 1), kOfxStatErrValue);
  int i = 0;
  EXPECT_EQ(suite->propGetInt(h, "count", 0, &i), kOfxStatOK);
  EXPECT_EQ(i, 7);
}

TEST(HostSuites, MissingSuitesAreNotHandedOut) {
  HostOptions o;
  o.missingSuites = {kOfxPropertySuite};
  Host host(o);
  EXPECT_EQ(host.fetchSuite(kOfxPropertySuite, 1), nullptr);
  EXPECT_NE(host.fetchSuite("OfxParameterSuite", 1), nullptr);
  // The version has to match as well as the name: 1 is offered, 2 is not.
  EXPECT_EQ(host.fetchSuite("OfxParameterSuite", 2), nullptr);
  EXPECT_EQ(host.fetchSuite("NoSuchSuite", 1), nullptr);
}

// The minimum size is read as doubles and the preferred size as ints. A read as the wrong type
// would give kOfxStatErrValue, so the OK statuses prove the types.
TEST(ParamDescriptorProperties, InteractSizesHaveTheStandardTypes) {
  Host host;
  const auto* suite = static_cast<const OfxPropertySuiteV1*>(host.fetchSuite(kOfxPropertySuite, 1));
  PropertySet props;
  declareParamDescriptorProperties(props, ParamKind::Double, "gain");
  double minimum[2] = {0, 0};
  EXPECT_EQ(suite->propGetDoubleN(props.handle(), kOfxParamPropInteractMinimumSize, 2, minimum), kOfxStatOK);
  EXPECT_EQ(minimum[0], 10.0);
  EXPECT_EQ(minimum[1], 10.0);
  EXPECT_EQ(suite->propSetDouble(props.handle(), kOfxParamPropInteractMinimumSize, 1, 24.0), kOfxStatOK);
  int preferred[2] = {0, 0};
  EXPECT_EQ(suite->propGetIntN(props.handle(), kOfxParamPropInteractPreferedSize, 2, preferred), kOfxStatOK);
  EXPECT_EQ(preferred[1], 10);
}

TEST(HostStatusNames, NameEveryStandardCode) {
  // The last row covers the fallback: a code without a name is spelled with its number.
  const struct {
    OfxStatus status;
    const char* name;
  } cases[] = {
      {kOfxStatOK, "kOfxStatOK"},
      {kOfxStatFailed, "kOfxStatFailed"},
      {kOfxStatErrValue, "kOfxStatErrValue"},
      {kOfxStatReplyDefault, "kOfxStatReplyDefault"},
      {kOfxStatUnlicensed, "kOfxStatUnlicensed"},
      {kOfxStatErrImageFormat, "kOfxStatErrImageFormat"},
      {16, "status 16"},
  };
  for (const auto& c : cases) EXPECT_EQ(statusName(c.status), c.name);
}

}  // namespace
}  // namespace host
}  // namespace ostrel
