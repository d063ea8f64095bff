/*
 * Runs the headless program as a child against a demo exchange and a demo upload endpoint. It
 * feeds numbered lines while randomly killing or stopping the child, switching endpoint faults and
 * dropping the exchange link. Afterwards it drains, then compares every printed line with what the
 * endpoint stored and what the journal still holds. Every random choice comes from one mt19937
 * seeded from the options. ChaosCounts collects the totals and one finding per anomaly, and
 * Describe turns them into the report.
 */
#include "ChaosRun.h"

#include <signal.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "CallLine.h"
#include "DemoExchange.h"
#include "PendingJournal.h"
#include "RunningChild.h"
#include "UploadEndpoint.h"

namespace kx::test {
namespace {

using namespace std::chrono_literals;
using Fault = demo::UploadEndpoint::Fault;

// A Rejected line must never be stored or pending. Only Call lines are required to reach the
// endpoint during the drain.
enum class Kind { Call, Odd, Noise, Rejected };

Kind KindOf(int n) {
  switch (n % 20) {
    case 7: return Kind::Rejected;
    case 11: return Kind::Odd;
    case 15: return Kind::Noise;
    default: return Kind::Call;
  }
}

// Line n, distinct from every other one by its number.
std::string MakeLine(int n) {
  // The number is padded to at least five digits, so 42 becomes "00042".
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", n);
  switch (KindOf(n)) {
    case Kind::Rejected: return std::string("INCOMING ") + digits + " trunk 3";
    // The odd line carries bytes above 0x7f and an embedded NUL. Building the NUL with
    // std::string(1, '\0') keeps it, where a char literal would end at it.
    case Kind::Odd: return std::string("ODD ") + digits + " caf\xe9 \xff" + std::string(1, '\0') + "nul end";
    case Kind::Noise: return std::string("?? ") + digits + " ~~ \x01\x7f line noise ##";
    case Kind::Call: break;
  }
  // Every field comes from n. For n = 3 that gives day 4, hour 11, minute 3, ext "204", number
  // "02100003", duration 13 and cost 103.
  demo::CallRecord c;
  c.year = 2024;
  c.month = 5;
  c.day = 1 + n % 28;
  c.hour = 8 + n % 10;
  c.minute = n % 60;
  c.ext = std::to_string(201 + n % 30);
  c.line = "01";
  c.number = std::string("021") + digits;
  c.durationSeconds = 10 + n % 300;
  c.cost = 100 + n;
  return demo::FormatCallLine(c);
}

// Bytes outside 0x20 to 0x7e become \xNN, so 0xe9 is written "\xe9". Findings then stay readable
// and are not cut short at a NUL.
std::string Printable(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  return out;
}

// A multiset counts a line journaled twice as two. If the journal cannot be opened, the set is
// empty.
std::multiset<std::string> JournalLines() {
  std::multiset<std::string> lines;
  if (auto journal = PendingJournal::Open(PendingJournal::DefaultPath()))
    for (const auto& e : journal->Load()) lines.insert(e.line);
  return lines;
}

}  // namespace

// Only faults[1] to faults[4] are reported. faults[0] counts the choices that switched faults off.
std::string ChaosCounts::Describe() const {
  std::string text = "fed " + std::to_string(fed) + " (+" + std::to_string(rejectFed) + " rejected), confirmed " +
                     std::to_string(confirmed) + ", accepted " + std::to_string(accepted) + ", pending " +
                     std::to_string(pending) + ", lost " + std::to_string(lost) + ", duplicated " +
                     std::to_string(duplicated) + " (unexplained " + std::to_string(unexplained) + "), unconfirmed and gone " + std::to_string(unconfirmedGone) +
                     ", strange " + std::to_string(strange) + "; kills " + std::to_string(kills) + ", SIGTERMs " + std::to_string(stops) + ", restarts " +
                     std::to_string(restarts) + ", link drops " + std::to_string(drops) +
                     ", fault stretches refuse/503/black hole/down " + std::to_string(faults[1]) + "/" +
                     std::to_string(faults[2]) + "/" + std::to_string(faults[3]) + "/" + std::to_string(faults[4]) +
                     (drained ? "" : "; NOT DRAINED");
  for (const auto& f : findings) text += "\n  " + f;
  return text;
}

ChaosCounts RunChaos(const ChaosOptions& o) {
  ::setenv("KXPABX_RETRY_MS", "200", 0);
  ::setenv("no_proxy", "127.0.0.1", 1);
  ChaosCounts counts;
  std::mt19937 rng(o.seed);
  const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

  demo::DemoExchange exchange(0, "QWKTNZR");  // the password a fresh hive gives
  demo::UploadEndpoint endpoint(0);
  const std::vector<std::string> args = {"--headless", "--tcp", "127.0.0.1", "--tcp-port",
                                         std::to_string(exchange.Port()), "--http",
                                         "127.0.0.1:" + std::to_string(endpoint.Port())};
  auto child = std::make_unique<RunningChild>(o.program, args);

  // printed maps each fed line to its kind. lastStoredAtKill holds the endpoint's stored-record
  // count at each kill.
  std::map<std::string, Kind> printed;
  std::set<int64_t> lastStoredAtKill;
  int next = 0;
  while (next < o.lines) {
    // The pause is uniform over 0 to 2·step ms, so it averages one step.
    const auto pause = std::uniform_int_distribution<int>(0, 2 * static_cast<int>(o.step.count()))(rng);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    // Each burst offers 1 to 4 lines and stops early once o.lines have been fed.
    for (int k = std::uniform_int_distribution<int>(1, 4)(rng); k > 0 && next < o.lines; --k, ++next) {
      const std::string line = MakeLine(next);
      printed[line] = KindOf(next);
      exchange.Offer(line);
    }
    if (chance(o.killChance)) {
      child->Signal(SIGKILL);
      child->Wait();
      ++counts.kills;
      // The one line whose journal removal the kill may have cut off.
      lastStoredAtKill.insert(static_cast<int64_t>(endpoint.StoredRecords().size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(rng)));
      child = std::make_unique<RunningChild>(o.program, args);
      ++counts.restarts;
    }
    if (chance(o.stopChance)) {
      // Stopped the way systemd stops it: a duplicate after this is a fault.
      child->Signal(SIGTERM);
      child->Wait();
      ++counts.stops;
      child = std::make_unique<RunningChild>(o.program, args);
      ++counts.restarts;
    }
    if (chance(o.faultChance)) {
      // No fault twice as often as each fault.
      const int pick = std::uniform_int_distribution<int>(-1, 4)(rng);
      const auto fault = static_cast<Fault>(pick < 0 ? 0 : pick);
      endpoint.SetFault(fault);
      ++counts.faults[static_cast<int>(fault)];
    }
    if (chance(o.dropChance)) {
      exchange.DropClient();
      ++counts.drops;
    }
  }

  // Calm: every confirmed line the server can read must reach it.
  endpoint.SetFault(Fault::None);
  const auto deadline = std::chrono::steady_clock::now() + o.drainTimeout;
  std::set<std::string> confirmed;
  // A pass drains only when the exchange is caught up and every confirmed Call line is stored. If
  // drainTimeout passes first, drained stays false.
  while (std::chrono::steady_clock::now() < deadline) {
    confirmed.clear();
    for (const auto& line : exchange.Delivered())
      if (printed.count(line)) confirmed.insert(line);
    std::set<std::string> stored;
    for (const auto& r : endpoint.StoredRecords()) stored.insert(r.line);
    bool all = exchange.CaughtUp();
    for (const auto& line : confirmed)
      if (all && printed[line] == Kind::Call && !stored.count(line)) all = false;
    if (all) {
      counts.drained = true;
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  // A pass or two more for what was taken from a link that died.
  std::this_thread::sleep_for(600ms);
  // The child is stopped before the journal is read, so the journal does not change during the
  // checks.
  child->Signal(SIGTERM);
  child->Wait();

  confirmed.clear();
  for (const auto& line : exchange.Delivered())
    if (printed.count(line)) confirmed.insert(line);
  const std::vector<std::string> sentList = exchange.Sent();
  const std::set<std::string> sent(sentList.begin(), sentList.end());
  std::map<std::string, int> stored;
  // emplace leaves an existing entry alone, so firstId keeps the ID of the first stored copy.
  std::map<std::string, int64_t> firstId;
  for (const auto& r : endpoint.StoredRecords()) {
    ++stored[r.line];
    firstId.emplace(r.line, r.id);
  }
  // A duplicate counts as explained when the ID of its first copy equals a stored count taken at a
  // kill.
  const auto explained = [&](const std::string& line) { return lastStoredAtKill.count(firstId[line]) > 0; };
  const auto pendingLines = JournalLines();

  for (const auto& [line, kind] : printed) {
    if (kind == Kind::Rejected) {
      ++counts.rejectFed;
      // A rejected line found anywhere, stored or pending, counts as strange.
      if (stored.count(line) || pendingLines.count(line)) {
        ++counts.strange;
        counts.findings.push_back("rejected but kept: " + Printable(line));
      }
      continue;
    }
    ++counts.fed;
    // s counts copies at the endpoint and p counts copies in the journal.
    const int s = stored.count(line) ? stored[line] : 0;
    const int p = static_cast<int>(pendingLines.count(line));
    counts.confirmed += confirmed.count(line) ? 1 : 0;
    counts.accepted += s > 0;
    counts.pending += p;
    if (s > 1) {
      counts.duplicated += s - 1;
      counts.unexplained += explained(line) ? 0 : s - 1;
      counts.findings.push_back("stored " + std::to_string(s) + " times (first as ID " + std::to_string(firstId[line]) +
                                (explained(line) ? ", the last before a kill" : ", NOT the last before a kill") +
                                "): " + Printable(line));
    }
    if (s > 0 && p > 0) {
      // It would go again at the next start.
      counts.duplicated += p;
      counts.unexplained += explained(line) ? 0 : p;
      counts.findings.push_back("stored and still pending: " + Printable(line));
    }
    if (s == 0 && p == 0) {
      // A line that is neither stored nor pending counts as lost if the exchange confirmed it or
      // never sent it. A line that was sent but not confirmed counts as unconfirmedGone instead.
      if (confirmed.count(line) || !sent.count(line)) {
        ++counts.lost;
        counts.findings.push_back("lost: " + Printable(line));
      } else {
        ++counts.unconfirmedGone;
      }
    }
  }
  // Any stored or pending line that was never printed counts as strange.
  for (const auto& [line, n] : stored)
    if (!printed.count(line)) {
      ++counts.strange;
      counts.findings.push_back("stored but never printed: " + Printable(line));
    }
  for (const auto& line : pendingLines)
    if (!printed.count(line)) {
      ++counts.strange;
      counts.findings.push_back("pending but never printed: " + Printable(line));
    }
  return counts;
}

}  // namespace kx::test
