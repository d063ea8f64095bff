/*
 * Stands in for the capture window in tests by storing each CaptureView call in a public field or
 * appending it to a list. The questions it is asked take their answers from answer and
 * keepWaiting. A test sets settings before pressing start, runs the capture, then reads back
 * captions, errors, focus, rejected lines and journal notices. StoredLines reads the BACA field of
 * each record from 1 to LastRec, in record order.
 */
#pragma once
#include <string>
#include <vector>

#include "CaptureView.h"
#include "TCPSocket.h"
#include "basRead.h"

namespace kx::test {

// A view that keeps what the capture control showed, with scripted answers.
class RecordingView : public CaptureView {
 public:
  CaptureSettings Settings() const override { return settings; }
  void SetStartStopCaption(const std::string& c) override { caption = c; }
  void SetStatusByte(const std::string& t) override { statusByte = t; }
  void SetStatusText(const std::string& t) override {
    statusText = t;
    statusTexts.push_back(t);
  }
  void EnableSettings(bool enable) override { settingsEnabled = enable; }
  void SetFocus(Focus where) override { focus = where; }
  void ErrorBox(const std::string& text) override { errors.push_back(text); }
  // Title and text are joined by '|' into one entry, so a test checks both with a single string,
  // as in "Delete?|Delete this record ?".
  bool AskYesNo(const std::string& title, const std::string& text) override {
    questions.push_back(title + "|" + text);
    return answer;
  }
  void ShowErrorInfo(const std::string& text, bool enableDelete) override {
    errorInfo = text;
    deleteEnabled = enableDelete;
  }
  void EditFilter(std::vector<std::string>& list) override { list = filterAfterEdit; }
  void LineRejected(const std::string& line) override { rejected.push_back(line); }
  // The error number is added only when it is nonzero: err 0 leaves the bare status text, and err
  // 5 appends " 5".
  void LinkStatus(TcpStatus status, int err) override {
    linkStatus.push_back(TcpStatusText(status) + (err ? " " + std::to_string(err) : std::string()));
  }
  void LoginAnswer(const std::string& text) override { loginAnswers.push_back(text); }
  // Only the notice text is kept, and the other two arguments are ignored. Returning keepWaiting
  // answers the retry question, so false means No.
  bool JournalRefused(const std::string& text, const std::string&, int) override {
    journalNotices.push_back(text);
    return keepWaiting;
  }

  CaptureSettings settings;
  std::string caption = "Start", statusByte, statusText, errorInfo;
  bool settingsEnabled = true, deleteEnabled = false, answer = false, keepWaiting = true;
  Focus focus = Focus::Port;
  std::vector<std::string> errors, questions, rejected, linkStatus, filterAfterEdit, statusTexts, loginAnswers,
      journalNotices;
};

// The lines in the store, in record order.
inline std::vector<std::string> StoredLines(basRead& read) {
  std::vector<std::string> out;
  // Records run from 1 to LastRec inclusive. Each GoTo moves the store's current record, so after
  // the loop the last record stays selected.
  for (int i = 1; i <= read.LastRec(); ++i) {
    read.GoTo(i);
    out.push_back(read.FieldGetString("BACA"));
  }
  return out;
}

}  // namespace kx::test
