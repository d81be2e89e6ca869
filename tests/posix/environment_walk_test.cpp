#include "platform/posix/environment_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// An environ-like array over `texts`, ended by a null pointer.
struct Entries {
  explicit Entries(std::vector<std::string> texts) : texts(std::move(texts)) {
    for (std::string& t : this->texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  char** get() { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

std::string entryAt(EnvironmentWalk& walk, char** entries, std::size_t i) {
  std::string_view found;
  return walk.entry(entries, i, found) ? std::string(found) : "(none)";
}

TEST(EnvironmentWalk, GivesEachEntryInOrderAndNothingPastTheLast) {
  Entries env({"A=1", "COMSPEC=/bin/x", "B="});
  EnvironmentWalk walk;
  EXPECT_EQ(entryAt(walk, env.get(), 0), "A=1");
  EXPECT_EQ(entryAt(walk, env.get(), 1), "COMSPEC=/bin/x");
  EXPECT_EQ(entryAt(walk, env.get(), 2), "B=");
  EXPECT_EQ(entryAt(walk, env.get(), 3), "(none)");
  EXPECT_EQ(entryAt(walk, env.get(), 7), "(none)");
}

// A second walk, an index asked out of order, or a new array (setenv moved
// it) must each still give the entry at that index.
TEST(EnvironmentWalk, StartsAgainForAnEarlierIndexOrAnotherArray) {
  Entries first({"A=1", "B=2", "C=3"});
  Entries second({"X=9", "Y=8"});
  EnvironmentWalk walk;
  EXPECT_EQ(entryAt(walk, first.get(), 2), "C=3");
  EXPECT_EQ(entryAt(walk, first.get(), 0), "A=1");
  EXPECT_EQ(entryAt(walk, first.get(), 1), "B=2");
  EXPECT_EQ(entryAt(walk, second.get(), 1), "Y=8");
  EXPECT_EQ(entryAt(walk, second.get(), 2), "(none)");
  EXPECT_EQ(entryAt(walk, first.get(), 2), "C=3");
  EXPECT_EQ(entryAt(walk, nullptr, 0), "(none)");
}

// The interpreter's entry last in a large environment: a walk that starts
// from the front for every index takes seconds here (5e9 steps), one pass
// a millisecond or so.
TEST(EnvironmentWalk, AWalkOverAHundredThousandEntriesIsOnePass) {
  std::vector<std::string> texts;
  for (int i = 0; i < 100000; ++i)
    texts.push_back("V" + std::to_string(i) + "=x");
  texts.back() = "COMSPEC=/bin/last";
  Entries env(std::move(texts));
  EnvironmentWalk walk;
  const auto start = std::chrono::steady_clock::now();
  std::string_view found;
  std::size_t i = 0;
  std::string_view comspec;
  for (; walk.entry(env.get(), i, found); ++i)
    if (found.substr(0, 8) == "COMSPEC=") comspec = found;
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(i, 100000u);
  EXPECT_EQ(comspec, "COMSPEC=/bin/last");
  EXPECT_LT(took, std::chrono::milliseconds(500));
}

}  // namespace
