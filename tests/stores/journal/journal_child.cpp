// Adds lines to the journal and is then ended at once, as by a power cut or
// the task manager: journal_child <file> <lines to add> <of them removed
// grouped>. Exit status 2: a call failed; 3: nothing was left unflushed.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PendingJournal.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  auto j = kx::PendingJournal::Open(argv[1]);
  if (!j) return 2;
  const int lines = std::atoi(argv[2]);
  const int removed = std::atoi(argv[3]);
  std::vector<int64_t> ids(static_cast<size_t>(lines));
  for (int i = 0; i < lines; ++i)
    if (!j->Add("line number " + std::to_string(i) + " of the burst", ids[static_cast<size_t>(i)])) return 2;
  for (int i = 0; i < removed; ++i)
    if (!j->RemoveGrouped(ids[static_cast<size_t>(i)])) return 2;
  if (removed > 0 && j->Unflushed() == 0) return 3;
  TerminateProcess(GetCurrentProcess(), 9);
  return 4;
}
