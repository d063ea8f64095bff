// chaos_run [seed] [lines] [step-ms] [rounds] [kill drop fault stop chances]: kx-pabxd against failing
// peers and random SIGKILLs, round after round from `seed` on; prints the
// counts of each round and exits 1 when a line was lost, a stored line was
// never printed, or a duplicate is not the line a kill cut off.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChaosRun.h"
#include "ServiceChild.h"
#include "TempHome.h"

int main(int argc, char** argv) {
  const unsigned seed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
  const int lines = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int step = argc > 3 ? std::atoi(argv[3]) : 40;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 1;
  const double kill = argc > 5 ? std::atof(argv[5]) : 0.08;
  const double drop = argc > 6 ? std::atof(argv[6]) : 0.05;
  const double fault = argc > 7 ? std::atof(argv[7]) : 0.2;
  const double stop = argc > 8 ? std::atof(argv[8]) : 0.03;
  bool sound = true;
  for (int r = 0; r < rounds; ++r) {
    kx::test::TempHome home;
    kx::test::ChaosOptions options;
    options.program = kx::bench::ServiceProgram(KX_PABXD_PROGRAM);
    options.seed = seed + static_cast<unsigned>(r);
    options.lines = lines;
    options.step = std::chrono::milliseconds(step);
    options.killChance = kill;
    options.dropChance = drop;
    options.faultChance = fault;
    options.stopChance = stop;
    options.drainTimeout = std::chrono::seconds(60);
    const auto counts = kx::test::RunChaos(options);
    std::printf("seed %u: %s\n", options.seed, counts.Describe().c_str());
    std::fflush(stdout);
    sound = sound && counts.drained && counts.lost == 0 && counts.strange == 0 && counts.duplicated <= counts.kills &&
            counts.unexplained == 0;
  }
  return sound ? 0 : 1;
}
