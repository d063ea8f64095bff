#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "LineUploader.h"
#include "PendingJournal.h"
#include "PendingLineObserver.h"
#include "RecordStore.h"

namespace kx {

// The queue of received lines that the server has not accepted yet: BACA
// holds the line exactly as received, LASTERROR the report of its last
// failed upload. With a journal every pending line is also on disk, so it
// survives the end of the program, a crash and a power cut; the store is
// filled from the journal when it is built.
//
// Upload passes let window events run, so the store is re-entered: a line
// that arrives during a pass is journaled at once and held until the pass
// ends, an operator's delete during a pass is honoured without confusing
// the pass, and a second pass never starts inside the first.
//
// A failing server is not hammered: a line is offered once when it arrives
// and then at most once per retry period (one SendData per period), however
// many other lines arrive meanwhile.
class basRead : public RecordStore {
 public:
  static constexpr int kLineWidth = 200;
  static constexpr int kReportWidth = 500;

  // Without a journal the lines live in memory only.
  explicit basRead(std::unique_ptr<PendingJournal> journal = nullptr);
  ~basRead() override;

  // The busy flag: true while a pass runs or a line is being appended.
  bool lOnProcess() const { return onProcess_; }

  // Who takes the lines; none means every line is skipped.
  void SetUploader(LineUploader* uploader) { uploader_ = uploader; }
  void SetObserver(PendingLineObserver* observer) { observer_ = observer; }

  // A line the capture control has accepted (at most 200 bytes are kept).
  // It is on disk before this returns. At rest it is appended and, with
  // `upload`, SendNew runs at once; during a pass it is held and appended
  // when the pass ends.
  void AcceptLine(std::string_view line, bool upload = true);
  // As AcceptLine without the upload, but a journal that refuses the line is
  // not asked about: false then, and the store keeps nothing of it (the
  // caller holds the line and tries again later).
  bool TakeLine(std::string_view line);

  // The retry pass, once per retry period: starts a new period, then offers
  // every pending line not yet offered in it, oldest first, each once; the
  // accepted lines leave the store and the journal. A line that arrived
  // (and was offered) during the last period waits for the next one. When
  // a pass is already running the period still starts, but no pass is made.
  // Lines held meanwhile are appended afterwards, followed by SendNew.
  void SendData();

  // The pass for lines that have just arrived: offers only the lines never
  // offered yet, oldest first.
  void SendNew();

  // Lines in the store plus lines held for the running pass.
  int PendingCount() const { return LastRec() + static_cast<int>(held_.size()); }
  int HeldCount() const { return static_cast<int>(held_.size()); }
  PendingJournal* Journal() const { return journal_.get(); }

 private:
  class DeleteWatch;
  struct Held {
    std::string line;
    int64_t journalId;
  };

  enum class Pass { Retry, New };
  void Send(Pass kind);
  // False when the server gave no answer at all.
  bool RunPass(Pass kind);
  bool Due(uint64_t recordId, Pass kind) const;
  void AppendLine(const std::string& line, const std::string& report, int64_t journalId);
  void AppendHeld();
  void WriteReport(uint64_t recordId, std::string report);
  void RemoveAccepted(const std::vector<uint64_t>& recordIds);

  int64_t JournalAdd(const std::string& line);
  void JournalSetError(int64_t journalId, const std::string& report);
  // `grouped`: an accepted upload, whose disk flush may be shared.
  void JournalRemove(uint64_t recordId, bool grouped = false);
  // Takes out of the journal the lines whose records have left the store.
  void JournalRemoveVanished();

  std::unique_ptr<PendingJournal> journal_;
  std::unique_ptr<DeleteWatch> deleteWatch_;
  // Journal id of each record; 0 when the line could not be journaled.
  std::unordered_map<uint64_t, int64_t> journalIds_;
  std::vector<Held> held_;
  // Retry periods started so far, and for each record offered to the server
  // the first period in which it may be offered again (no entry: never
  // offered).
  uint64_t period_ = 0;
  std::unordered_map<uint64_t, uint64_t> dueIn_;
  LineUploader* uploader_ = nullptr;
  PendingLineObserver* observer_ = nullptr;
  bool onProcess_ = false;
  int baca_;
  int lastError_;
};

}  // namespace kx
