// kx-pabxd killed, restarted and cut off from its peers at random moments,
// on a fixed seed: no confirmed line is lost, and the server gets a line
// twice only where a kill fell between its answer and the journal removal.
#include <gtest/gtest.h>

#include "ChaosRun.h"
#include "TempHome.h"

namespace kx {
namespace {

TEST(Chaos, KillsAndFailingPeersLoseNothingAndDuplicateAtMostOnePerKill) {
  int faults[5] = {}, drops = 0;
  for (const unsigned seed : {11u, 29u}) {
    test::TempHome home;
    test::ChaosOptions options;
    options.program = KX_PABXD_PROGRAM;
    options.seed = seed;
    options.lines = 120;
    options.step = std::chrono::milliseconds(40);
    const auto counts = test::RunChaos(options);
    const std::string what = "seed " + std::to_string(seed) + ": " + counts.Describe();
    EXPECT_TRUE(counts.drained) << what;
    EXPECT_GT(counts.kills, 0) << what;
    EXPECT_EQ(counts.lost, 0) << what;
    EXPECT_EQ(counts.strange, 0) << what;
    EXPECT_LE(counts.duplicated, counts.kills) << what;
    EXPECT_EQ(counts.unexplained, 0) << what;
    // Only a line written into the link of a program killed (or, rarely,
    // stopped between its poll and the answer) before its next poll.
    EXPECT_LE(counts.unconfirmedGone, counts.kills + counts.stops) << what;
    // What the server cannot read stays in the journal.
    EXPECT_GE(counts.pending, 1) << what;
    for (int f = 0; f < 5; ++f) faults[f] += counts.faults[f];
    drops += counts.drops;
    RecordProperty("counts_seed_" + std::to_string(seed), counts.Describe());
    std::printf("%s\n", what.c_str());
  }
  // The seeds see every fault: refusal, 503, black hole, down; and a cut link.
  for (int f = 1; f < 5; ++f) EXPECT_GT(faults[f], 0) << "fault " << f;
  EXPECT_GT(drops, 0);
}

}  // namespace
}  // namespace kx
