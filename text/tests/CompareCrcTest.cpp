// The line difference of the colourful compare: worked cases, the limits of the run and
// range lists, cancel and memory failure, and a randomised check against a plain LCS table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/CompareCrc.h"
#include "platform/CheckedAlloc.h"

namespace {

using Lines = std::vector<uint32_t>;

struct Job {
  CompareJob job = {};
  ~Job() { FreeCompareResult(&job); }
  int32_t Run(const Lines& a, const Lines& b) { return CompareLineHashes(&job, a.data(), b.data(), (int32_t)a.size(), (int32_t)b.size()); }
  std::vector<DiffRange> Ranges() const { return {job.result.ranges, job.result.ranges + job.result.count}; }
};

std::string Text(const std::vector<DiffRange>& ranges) {
  std::string s;
  for (const DiffRange& r : ranges)
    s += "{" + std::to_string(r.startA) + "," + std::to_string(r.countA) + "," + std::to_string(r.startB) + "," +
         std::to_string(r.countB) + "}";
  return s;
}

// Length of a longest common subsequence, by the textbook table.
int Lcs(const Lines& a, const Lines& b) {
  std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  return t[a.size()][b.size()];
}

// "" when the ranges are ordered, inside both sequences, and the lines between them pair
// up one to one with equal values; *kept gets the number of such pairs.
std::string Problem(const Lines& a, const Lines& b, const std::vector<DiffRange>& ranges, int* kept) {
  int32_t x = 0, y = 0;
  *kept = 0;
  auto equalRun = [&](int32_t toX, int32_t toY) -> std::string {
    if (toX - x != toY - y) return "unequal gap before x=" + std::to_string(toX);
    for (; x < toX; ++x, ++y) {
      if (a[x] != b[y]) return "lines " + std::to_string(x) + "/" + std::to_string(y) + " kept but different";
      ++*kept;
    }
    return "";
  };
  for (const DiffRange& r : ranges) {
    if (r.startA < x || r.startB < y || r.countA < 0 || r.countB < 0 || (r.countA == 0 && r.countB == 0))
      return "bad range " + Text({r});
    std::string p = equalRun(r.startA, r.startB);
    if (!p.empty()) return p;
    x = r.startA + r.countA;
    y = r.startB + r.countB;
    if (x > (int32_t)a.size() || y > (int32_t)b.size()) return "range past the end " + Text({r});
  }
  return equalRun((int32_t)a.size(), (int32_t)b.size());
}

TEST(CompareCrc, WorkedCases) {
  struct Case {
    const char* name;
    Lines a, b;
    const char* ranges;
  } const cases[] = {
      {"identical", {1, 2, 3}, {1, 2, 3}, ""},
      {"both empty", {}, {}, ""},
      {"a line deleted", {1, 2, 3}, {1, 3}, "{1,1,1,0}"},
      {"a line inserted", {1, 3}, {1, 2, 3}, "{1,0,1,1}"},
      {"empty against five lines", {}, {1, 2, 3, 4, 5}, "{0,0,0,5}"},
      {"five lines against empty", {1, 2, 3, 4, 5}, {}, "{0,5,0,0}"},
      {"a changed line", {1, 2, 3, 4}, {1, 9, 3, 4}, "{1,1,1,1}"},
      {"changed first and last", {1, 2, 3}, {7, 2, 8}, "{0,1,0,1}{2,1,2,1}"},
      {"two changed lines in a row", {1, 2, 3, 4}, {1, 8, 9, 4}, "{1,2,1,2}"},
      {"nothing in common", {1, 2}, {3, 4, 5}, "{0,2,0,3}"},
      {"an insertion at the end", {1, 2}, {1, 2, 3, 4}, "{2,0,2,2}"},
      {"a deletion at the start", {0, 1, 2}, {1, 2}, "{0,1,0,0}"},
  };
  for (const Case& c : cases) {
    Job j;
    EXPECT_EQ(COMPARE_DONE, j.Run(c.a, c.b)) << c.name;
    EXPECT_EQ(c.ranges, Text(j.Ranges())) << c.name;
  }
}

// Long equal stretches around a few changes: the runs that meet are one run, and the
// work stays proportional to the few differences.
TEST(CompareCrc, LongRunsAroundFewChanges) {
  Lines a(20000), b;
  for (int i = 0; i < 20000; ++i) a[i] = i;
  b = a;
  b[5000] = 99999;                          // changed
  b.erase(b.begin() + 12000);               // deleted from B
  b.insert(b.begin() + 15000, {77777, 88888});  // inserted into B
  Job j;
  ASSERT_EQ(COMPARE_DONE, j.Run(a, b));
  EXPECT_EQ("{5000,1,5000,1}{12000,1,12000,0}{15001,0,15000,2}", Text(j.Ranges()));
}

TEST(CompareCrc, TheFinalRunsAreALongestCommonSubsequence) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 400; ++round) {
    // Few distinct values make many equal lines in different places.
    std::uniform_int_distribution<int> length(0, 24), value(0, round % 3 == 0 ? 2 : 5);
    Lines a(length(random)), b;
    for (uint32_t& v : a) v = value(random);
    if (round % 2) {
      b = a;  // edits of a
      for (int e = length(random) % 6; e > 0; --e) {
        std::uniform_int_distribution<size_t> at(0, b.size());
        const size_t i = at(random);
        if (random() % 2 && i < b.size()) b.erase(b.begin() + i);
        else b.insert(b.begin() + i, value(random));
      }
    } else {
      b.resize(length(random));
      for (uint32_t& v : b) v = value(random);
    }
    Job j;
    ASSERT_EQ(COMPARE_DONE, j.Run(a, b));
    int kept = 0;
    const std::vector<DiffRange> ranges = j.Ranges();
    ASSERT_EQ("", Problem(a, b, ranges, &kept)) << "round " << round << ": " << Text(ranges);
    EXPECT_EQ(Lcs(a, b), kept) << "round " << round << ": " << Text(ranges);
  }
}

TEST(CompareCrc, RunsThatTouchAreStoredAsOne) {
  ComparePath path = {};
  InitComparePath(&path);
  const CompareRun first = {0, 3, 0, 3}, touching = {3, 5, 3, 5}, apart = {6, 7, 5, 6}, onlyInA = {7, 8, 7, 8};
  ASSERT_EQ(1, AppendMatchRun(&path, &first));
  ASSERT_EQ(1, AppendMatchRun(&path, &touching));
  ASSERT_EQ(1, path.count);
  EXPECT_EQ(5, path.runs[0].x1);
  EXPECT_EQ(5, path.runs[0].y1);
  ASSERT_EQ(1, AppendMatchRun(&path, &apart));
  ASSERT_EQ(1, AppendMatchRun(&path, &onlyInA));   // touches in A only
  EXPECT_EQ(3, path.count);
  FreeComparePath(&path);
}

TEST(CompareCrc, TheListsStopAtTheirLimits) {
  ComparePath path = {};
  int stored = 0;
  for (int i = 0; i < COMPARE_MAX_RUNS + 5; ++i) {
    const CompareRun run = {2 * i, 2 * i + 1, 2 * i, 2 * i + 1};
    if (!AppendMatchRun(&path, &run)) break;
    ++stored;
  }
  EXPECT_EQ(COMPARE_MAX_RUNS, stored);
  EXPECT_EQ(COMPARE_MAX_RUNS, path.capacity);
  FreeComparePath(&path);

  DiffRangeList list = {};
  stored = 0;
  for (int i = 0; i < COMPARE_MAX_RANGES + 5; ++i) {
    if (!AddDiffRange(&list, 3 * i, 3 * i, 1, 1)) break;
    ++stored;
  }
  EXPECT_EQ(COMPARE_MAX_RANGES, stored);
  EXPECT_EQ(0, AddDiffRange(&list, 3 * COMPARE_MAX_RANGES + 10, 0, 1, 1));
  // A range that continues one in the list still merges when the list is full.
  EXPECT_EQ(1, AddDiffRange(&list, 1, 1, 1, 1));
  EXPECT_EQ(2, list.ranges[0].countA);
  CompareJob holder = {};
  holder.result = list;
  FreeCompareResult(&holder);
}

TEST(CompareCrc, RangesGoInOrderAndMergeWithTheRangesTheyContinue) {
  struct Add {
    int32_t startA, startB, countA, countB;
  };
  struct Case {
    const char* name;
    std::vector<Add> adds;
    const char* ranges;
  } const cases[] = {
      {"out of order", {{10, 10, 1, 1}, {2, 2, 1, 1}, {6, 6, 1, 0}}, "{2,1,2,1}{6,1,6,0}{10,1,10,1}"},
      {"continues the one before in A and B", {{2, 2, 2, 2}, {4, 4, 1, 3}}, "{2,3,2,5}"},
      {"ends where the next begins", {{5, 5, 2, 2}, {3, 3, 2, 2}}, "{3,4,3,4}"},
      {"only B lines, after the B part", {{2, 2, 1, 1}, {3, 3, 0, 2}}, "{2,1,2,3}"},
      {"only B lines, before the B part", {{4, 4, 1, 1}, {4, 1, 0, 3}}, "{4,1,1,4}"},
      {"continues in A but not in B", {{2, 2, 2, 2}, {4, 9, 1, 1}}, "{2,2,2,2}{4,1,9,1}"},
  };
  for (const Case& c : cases) {
    DiffRangeList list = {};
    for (const Add& add : c.adds) ASSERT_EQ(1, AddDiffRange(&list, add.startA, add.startB, add.countA, add.countB));
    EXPECT_EQ(c.ranges, Text({list.ranges, list.ranges + list.count})) << c.name;
    CompareJob holder = {};
    holder.result = list;
    FreeCompareResult(&holder);
  }
}

TEST(CompareCrc, CancelGivesStatusThreeAndAnEmptyList) {
  Lines a(300), b(300);
  for (int i = 0; i < 300; ++i) a[i] = i, b[i] = 1000 + i;
  struct Progress {
    int steps = 0;
    int cancelAt = 5;
  } progress;
  Job j;
  j.job.context = &progress;
  j.job.step = [](void* c, int32_t) { static_cast<Progress*>(c)->steps++; };
  j.job.cancelled = [](void* c) -> int {
    auto* p = static_cast<Progress*>(c);
    return p->steps >= p->cancelAt;
  };
  EXPECT_EQ(COMPARE_CANCELLED, j.Run(a, b));
  EXPECT_EQ(5, progress.steps);
  EXPECT_EQ(0, j.job.result.count);
  EXPECT_EQ(nullptr, j.job.result.ranges);
  // A cancel that comes with the last step still counts.
  progress = {};
  progress.cancelAt = 1000000;
  Lines one = {1}, two = {2};
  j.job.cancelled = [](void* c) -> int { return static_cast<Progress*>(c)->steps >= 2; };
  EXPECT_EQ(COMPARE_CANCELLED, j.Run(one, two));
  EXPECT_EQ(2, progress.steps) << "the compare of one changed line takes two cost levels";
  EXPECT_EQ(0, j.job.result.count);
}

// Every allocation of a compare failing in turn: the status says no memory, nothing leaks
// into the result, and once nothing fails the result is the whole one.
TEST(CompareCrc, MemoryRunningOutEndsWithStatusOne) {
  Lines a = {1, 2, 3, 4, 5, 6, 7, 8}, b = {1, 9, 3, 4, 10, 6, 8, 11};
  for (uint32_t n = 1;; ++n) {
    Job j;
    CheckedAllocFailAt(n, 0);
    const int32_t status = j.Run(a, b);
    const uint32_t failures = CheckedAllocFailures();
    CheckedAllocFailAt(0, 0);
    if (!failures) {
      EXPECT_EQ(COMPARE_DONE, status);
      EXPECT_EQ("{1,1,1,1}{4,1,4,1}{6,1,6,0}{8,0,7,1}", Text(j.Ranges()));
      break;
    }
    EXPECT_TRUE(status == COMPARE_NO_MEMORY || status == COMPARE_TOO_MANY) << "allocation " << n;
    EXPECT_EQ(0, j.job.result.count) << "allocation " << n;
    ASSERT_LT(n, 200u);
  }
}

}  // namespace
