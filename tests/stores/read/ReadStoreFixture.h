#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PendingJournal.h"
#include "StandInUploader.h"
#include "TempHome.h"
#include "basRead.h"

namespace kx::test {

// A received-line store over a real journal file in a throwaway home.
class ReadStoreTest : public ::testing::Test {
 protected:
  using Outcome = LineUploader::Outcome;

  std::unique_ptr<basRead> OpenStore() {
    auto store = std::make_unique<basRead>(PendingJournal::Open(PendingJournal::DefaultPath()));
    EXPECT_NE(store->Journal(), nullptr);
    return store;
  }

  // Lines and reports in record-number order.
  static std::vector<std::string> Lines(const basRead& s) { return Column(s, "BACA"); }
  static std::vector<std::string> Reports(const basRead& s) { return Column(s, "LASTERROR"); }
  static std::vector<std::string> Column(const basRead& s, const char* field) {
    std::vector<std::string> out;
    for (int r = 1; r <= s.LastRec(); ++r) out.push_back(std::get<std::string>(s.ValueAt(r, s.FieldIndex(field))));
    return out;
  }

  // What a fresh connection finds on disk.
  static std::vector<PendingJournal::Entry> OnDisk() {
    return PendingJournal::Open(PendingJournal::DefaultPath())->Load();
  }
  static std::vector<std::string> DiskLines() {
    std::vector<std::string> out;
    for (const auto& e : OnDisk()) out.push_back(e.line);
    return out;
  }
  static std::vector<std::string> DiskReports() {
    std::vector<std::string> out;
    for (const auto& e : OnDisk()) out.push_back(e.lastError);
    return out;
  }

  // A line of the exchange, long enough to be kept.
  static std::string Smdr(int n) { return "05/06 10:0" + std::to_string(n) + " 201 0812345678" + std::to_string(n); }

  TempHome home;
  StandInUploader uploader;
};

}  // namespace kx::test
