#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::test {

// A site breaking around kx-pabxd: the demo exchange prints numbered call
// lines (and some the server cannot read: NUL and 8-bit bytes, noise) and
// lines the reject list drops, while the service is killed with SIGKILL and
// started again, the upload server refuses, answers 503, black-holes or is
// down for stretches, and the exchange link is cut. Then the faults stop,
// everything drains, the service is stopped and the lines are counted.
struct ChaosOptions {
  std::filesystem::path program;  // kx-pabxd
  unsigned seed = 1;
  int lines = 200;  // lines the exchange prints, the rejected ones included
  std::chrono::milliseconds step{60};  // mean time between two events
  // Chances at each event of a SIGKILL, a SIGTERM (a clean stop), an
  // upload fault change, a link cut.
  double killChance = 0.08, stopChance = 0.03, faultChance = 0.2, dropChance = 0.05;
  std::chrono::milliseconds drainTimeout{20000};
};

struct ChaosCounts {
  int fed = 0;        // lines printed that the program must keep
  int rejectFed = 0;  // lines printed that the reject list drops
  int confirmed = 0;  // kept lines the program's next poll confirmed
  int unconfirmedGone = 0;  // sent on a link that died before the next poll, and not kept
  int accepted = 0;   // distinct lines the server stored
  int pending = 0;    // lines left in the journal (the server cannot read them)
  int lost = 0;       // confirmed, neither stored nor pending
  int duplicated = 0; // extra copies the server stored
  int unexplained = 0; // duplicates whose first copy was not the last the server stored before a kill
  int strange = 0;    // stored or pending lines never printed, or a rejected one kept
  int kills = 0, stops = 0, restarts = 0, drops = 0;
  int faults[5] = {};  // stretches per upload fault, by UploadEndpoint::Fault
  bool drained = false;
  std::vector<std::string> findings;  // each lost, duplicated or strange line, printable

  std::string Describe() const;
};

ChaosCounts RunChaos(const ChaosOptions& options);

}  // namespace kx::test
