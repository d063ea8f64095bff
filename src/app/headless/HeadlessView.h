#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "CaptureView.h"
#include "PendingLineObserver.h"

namespace kx {

// The capture control's view without a display: every event is one line on
// standard output ("link: ...", "accepted: ...", "rejected: ...",
// "uploaded: ID n: ...", "upload failed: ...: ...", "pending: n" after an
// upload pass that did something, "login answer: ..."), error boxes and a
// journal that refuses lines are lines on standard error, and questions are
// answered No.
class HeadlessView : public CaptureView, public PendingLineObserver {
 public:
  HeadlessView(CaptureSettings settings, std::FILE* out, std::FILE* err);

  // Where "uploaded" finds the ID of the record just stored.
  void SetStoredIdSource(std::function<int64_t()> source) { storedId_ = std::move(source); }
  // A line of our own on standard output.
  void Say(const std::string& text);
  bool ErrorShown() const { return errorShown_; }
  // Names the program in its own lines on standard error.
  void SetProgramName(std::string name) { program_ = std::move(name); }

  CaptureSettings Settings() const override { return settings_; }
  void SetStartStopCaption(const std::string&) override {}
  void SetStatusByte(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  void EnableSettings(bool) override {}
  void SetFocus(Focus) override {}
  void ErrorBox(const std::string& text) override;
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowErrorInfo(const std::string&, bool) override {}
  void EditFilter(std::vector<std::string>&) override {}
  void LineRejected(const std::string& line) override;
  void LinkStatus(TcpStatus status, int systemError) override;
  void LoginAnswer(const std::string& text) override;
  bool JournalRefused(const std::string& text, const std::string& file, int systemError) override;
  void JournalResumed(const std::string& text) override;

  void LineQueued(const std::string& line, bool held) override;
  void UploadAccepted(const std::string& line) override;
  void UploadFailed(const std::string& line, const std::string& report) override;
  void PassEnded(int pending) override;

 private:
  CaptureSettings settings_;
  std::FILE* out_;
  std::FILE* err_;
  std::string program_ = "kx-pabx";
  std::function<int64_t()> storedId_;
  bool errorShown_ = false;
  // The count is printed after a pass that did something or changed it, not
  // after every quiet retry tick.
  bool passActivity_ = false;
  int lastPending_ = -1;
};

// 8-bit text from the exchange as one printable line: the bytes read as
// Latin-1 and written as UTF-8, control characters and the backslash as
// \xNN escapes, so that nothing is lost and nothing breaks the line.
std::string PrintableLine(std::string_view bytes);

// What an upload failure report says, in one line: its first line, or the
// line after it when the first is only the report's date and time.
std::string ReportHeadline(std::string_view report);

// "connection lost: Connection reset by peer"; without an error number only
// the status.
std::string LinkStatusText(TcpStatus status, int systemError);

}  // namespace kx
