#include "basRead.h"

#include <algorithm>

#include "ByteText.h"
#include "ErrorRecord.h"

namespace kx {
namespace {

// Sets the busy flag for one scope, whatever way the scope is left.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};

// Runs a journal write until it is durable or the operator gives up.
template <class Write>
bool Durably(PendingJournal& journal, const char* operation, Write write) {
  while (!write())
    if (!MyErrorHandler(FileErrorRecord(journal.File().string(), operation, journal.LastOsError()))) return false;
  return true;
}

}  // namespace

// Takes a line out of the journal whenever its record leaves the store by a
// way other than an accepted upload (the operator's delete, one record or
// many at once).
class basRead::DeleteWatch : public RecordListener {
 public:
  explicit DeleteWatch(basRead& store) : store_(store) {}
  void BeforeRemove(int row) override { store_.JournalRemove(store_.RecordId(store_.RecordAtRow(row))); }
  void AfterReset() override { store_.JournalRemoveVanished(); }

 private:
  basRead& store_;
};

basRead::basRead(std::unique_ptr<PendingJournal> journal)
    : RecordStore({{"BACA", FieldType::Character, kLineWidth, 0},
                   {"LASTERROR", FieldType::Character, kReportWidth, 0}}),
      journal_(std::move(journal)),
      deleteWatch_(std::make_unique<DeleteWatch>(*this)),
      baca_(FieldIndex("BACA")),
      lastError_(FieldIndex("LASTERROR")) {
  if (journal_)
    for (const auto& entry : journal_->Load()) AppendLine(entry.line, entry.lastError, entry.id);
  AddListener(deleteWatch_.get());
}

basRead::~basRead() { RemoveListener(deleteWatch_.get()); }

void basRead::AcceptLine(std::string_view text, bool upload) {
  if (text.empty()) return;
  std::string line(text.substr(0, kLineWidth));
  if (onProcess_) {
    // A pass is suspended below us: it cannot end before we return.
    size_t at = held_.size();
    held_.push_back({line, 0});
    held_[at].journalId = JournalAdd(line);
    if (observer_) observer_->LineQueued(line, true);
    return;
  }
  {
    Busy busy(onProcess_);
    AppendLine(line, {}, 0);
    uint64_t id = CurrentId();
    journalIds_[id] = JournalAdd(line);
    // A retry question lets events run; the operator may have deleted it.
    if (RecNoOfId(id) == 0) JournalRemove(id);
  }
  if (observer_) observer_->LineQueued(line, false);
  if (upload) SendNew();
}

bool basRead::TakeLine(std::string_view text) {
  if (text.empty()) return true;
  std::string line(text.substr(0, kLineWidth));
  int64_t journalId = 0;
  if (journal_ && !journal_->Add(line, journalId)) return false;
  const bool held = onProcess_;  // a pass is suspended below us
  if (held) {
    held_.push_back({line, journalId});
  } else {
    Busy busy(onProcess_);
    AppendLine(line, {}, journalId);
  }
  if (observer_) observer_->LineQueued(line, held);
  return true;
}

void basRead::AppendLine(const std::string& line, const std::string& report, int64_t journalId) {
  Append();
  FieldPut("BACA", line);
  FieldPut("LASTERROR", report);
  Commit();
  journalIds_[CurrentId()] = journalId;
}

void basRead::AppendHeld() {
  std::vector<Held> held;
  held.swap(held_);
  for (const Held& h : held) AppendLine(h.line, {}, h.journalId);
}

void basRead::SendData() {
  // A tick that finds a pass running still ends a period: the lines that
  // pass offers are due again at the tick after next at the latest.
  ++period_;
  Send(Pass::Retry);
}

void basRead::SendNew() { Send(Pass::New); }

void basRead::Send(Pass kind) {
  if (onProcess_) return;
  {
    Busy busy(onProcess_);
    for (;;) {
      bool answered = RunPass(kind);
      if (held_.empty()) break;
      AppendHeld();
      // After a silent server the retry timer comes back for them.
      if (!answered) break;
      kind = Pass::New;
    }
  }
  if (observer_) observer_->PassEnded(PendingCount());
}

bool basRead::Due(uint64_t recordId, Pass kind) const {
  auto found = dueIn_.find(recordId);
  if (found == dueIn_.end()) return true;
  return kind == Pass::Retry && found->second <= period_;
}

bool basRead::RunPass(Pass kind) {
  // What the operator deleted since is forgotten.
  std::erase_if(dueIn_, [this](const auto& entry) { return RecNoOfId(entry.first) == 0; });
  // Ids, not record numbers: deletes during the pass renumber the records.
  std::vector<uint64_t> ids;
  ids.reserve(LastRec());
  for (int recno = 1; recno <= LastRec(); ++recno)
    if (uint64_t id = RecordId(recno); Due(id, kind)) ids.push_back(id);

  const uint64_t startPeriod = period_;
  std::vector<uint64_t> accepted;
  bool answered = true;
  for (uint64_t id : ids) {
    int recno = RecNoOfId(id);
    if (recno == 0) continue;  // deleted by the operator meanwhile
    std::string line = TrimRight(std::get<std::string>(ValueAt(recno, baca_)));
    std::string report;
    // Ticks may come while the upload waits: the offer counts for the
    // period it began in.
    const uint64_t offeredIn = period_;
    auto outcome = uploader_ ? uploader_->Upload(line, report) : LineUploader::Outcome::Skipped;
    if (outcome != LineUploader::Outcome::Skipped) {
      // An offer by the retry pass of its period is due in the next one;
      // any other (on arrival, or after ticks under a long pass) also used
      // up the period's turn, so the next tick leaves it.
      const bool retryTurn = kind == Pass::Retry && offeredIn == startPeriod;
      dueIn_[id] = offeredIn + (retryTurn ? 1 : 2);
    }
    switch (outcome) {
      case LineUploader::Outcome::Accepted:
        accepted.push_back(id);
        // Out of the journal at once: a killed process must not send it
        // again. The disk flush is shared with the next few (see
        // PendingJournal::RemoveGrouped); the pass's last line has its own,
        // which is cheaper than flushing afterwards.
        JournalRemove(id, id != ids.back());
        if (observer_) observer_->UploadAccepted(line);
        break;
      case LineUploader::Outcome::NoAnswer:
        answered = false;
        [[fallthrough]];
      case LineUploader::Outcome::Refused:
        report.resize(std::min<size_t>(report.size(), kReportWidth));
        WriteReport(id, report);
        if (observer_) observer_->UploadFailed(line, report);
        break;
      case LineUploader::Outcome::Skipped:
        break;
    }
    if (!answered) break;
  }
  // No removal waits for a flush once the pass is over.
  if (journal_) Durably(*journal_, "Write", [&] { return journal_->Flush(); });
  RemoveAccepted(accepted);
  return answered;
}

void basRead::WriteReport(uint64_t recordId, std::string report) {
  auto found = journalIds_.find(recordId);
  if (found != journalIds_.end()) JournalSetError(found->second, report);
  int recno = RecNoOfId(recordId);
  if (recno == 0) return;
  // Wherever the operator's cursor went during the upload, the report
  // belongs to this record; the cursor is put back afterwards.
  uint64_t cursor = CurrentId();
  GoTo(recno);
  FieldPutValue(lastError_, std::move(report));
  Commit();
  if (cursor != recordId) GoTo(RecNoOfId(cursor));
}

void basRead::RemoveAccepted(const std::vector<uint64_t>& recordIds) {
  if (recordIds.empty()) return;
  uint64_t cursor = CurrentId();
  for (auto it = recordIds.rbegin(); it != recordIds.rend(); ++it)
    if (GoToId(*it)) Delete();
  if (int recno = RecNoOfId(cursor)) GoTo(recno);
}

int64_t basRead::JournalAdd(const std::string& line) {
  int64_t id = 0;
  // When the operator gives up the line stays pending in memory.
  if (journal_ && !Durably(*journal_, "Write", [&] { return journal_->Add(line, id); })) return 0;
  return id;
}

void basRead::JournalSetError(int64_t journalId, const std::string& report) {
  if (journal_ && journalId != 0)
    Durably(*journal_, "Write", [&] { return journal_->SetError(journalId, report); });
}

void basRead::JournalRemove(uint64_t recordId, bool grouped) {
  auto found = journalIds_.find(recordId);
  if (found == journalIds_.end()) return;
  int64_t journalId = found->second;
  journalIds_.erase(found);
  // Left in the journal, the line would come back at the next start.
  if (journal_ && journalId != 0)
    Durably(*journal_, "Write",
            [&] { return grouped ? journal_->RemoveGrouped(journalId) : journal_->Remove({journalId}); });
}

void basRead::JournalRemoveVanished() {
  std::vector<int64_t> gone;
  for (auto it = journalIds_.begin(); it != journalIds_.end();) {
    if (RecNoOfId(it->first) != 0) {
      ++it;
      continue;
    }
    if (it->second != 0) gone.push_back(it->second);
    it = journalIds_.erase(it);
  }
  if (journal_ && !gone.empty()) Durably(*journal_, "Write", [&] { return journal_->Remove(gone); });
}

}  // namespace kx
