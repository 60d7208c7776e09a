// KitStartThread: a refused kind logged once with the system's reason, a
// body that throws ending its thread rather than the process, and the guard
// that ends a test run starting a thread its label does not allow.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/kit_thread.h"
#include "support/headless.h"

namespace {

class ThreadTest : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    KitForgetLoggedRefusalsForTest();
  }
  void TearDown() override {
    KitRefuseThreadsForTest(nullptr);
    headless::KitTest::TearDown();
  }
};

TEST_F(ThreadTest, EachRefusedKindIsLoggedOnceWithItsNameAndTheReason) {
  KitRefuseThreadsForTest("hz-mo");
  for (int i = 0; i < 3; ++i) {
    std::thread t;
    EXPECT_FALSE(KitStartThread(t, "hz-movie", [] {}));
    EXPECT_FALSE(t.joinable());
  }
  KitRefuseThreadsForTest("hz-letgo");
  std::thread t;
  EXPECT_FALSE(KitStartThread(t, "hz-letgo", [] {}));
  EXPECT_EQ(headless::CountLogLines("hz-movie (Resource temporarily unavailable)"), 1);
  EXPECT_EQ(headless::CountLogLines("hz-letgo (Resource temporarily unavailable)"), 1);
  KitRefuseThreadsForTest(nullptr);
  ASSERT_TRUE(KitStartThread(t, "hz-letgo", [] {}));
  t.join();
  EXPECT_EQ(headless::CountLogLines("KitStartThread"), 2) << "a thread given is not logged";
}

TEST_F(ThreadTest, ABodyThatThrowsEndsItsThreadWithALogLineAndThePlayGoesOn) {
  std::thread t;
  ASSERT_TRUE(KitStartThread(t, "hz-movie", [] { throw std::runtime_error("the decoder's own failure"); }));
  t.join();
  EXPECT_EQ(headless::CountLogLines("thread hz-movie ended on an exception (the decoder's own failure)"), 1);
}

// A case that ctest runs without the "threads" label has HZ_THREADS_FORBIDDEN;
// the test executable's guard reads it as it starts (a death test's child
// starts the executable afresh) and the kit then ends the run at a kind the
// label is there for, naming it. The kinds every scene starts go through.
TEST(ThreadLabelDeathTest, AnUnlabelledKindEndsTheRunNamingItAndEveryScenesKindsGoThrough) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const before = std::getenv("HZ_THREADS_FORBIDDEN");
  setenv("HZ_THREADS_FORBIDDEN", "1", 1);
  const auto start = [](const char* name) {
    std::thread t;
    if (KitStartThread(t, name, [] {})) t.join();
    std::exit(0);
  };
  EXPECT_DEATH(start("hz-udp-read"), "thread hz-udp-read started by a test that is not labelled \"threads\"");
  EXPECT_DEATH(start("hz-disk-file"), "thread hz-disk-file started by a test that is not labelled");
  EXPECT_EXIT(start("hz-movie"), testing::ExitedWithCode(0), "");
  if (!before) unsetenv("HZ_THREADS_FORBIDDEN");
}

}  // namespace
