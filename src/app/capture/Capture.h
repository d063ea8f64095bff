#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CaptureView.h"
#include "FilterList.h"
#include "LinkOwner.h"

namespace kx {

class LinkOwner;
class Serial;
class TCPSocket;
class basRead;

// Start and stop of capture, the link notifications, cutting the exchange's
// text into lines and handing the accepted ones to the received-line store.
// Runs on the owner's thread; knows nothing of the window toolkit.
class Capture {
 public:
  static constexpr uint32_t kRetryTimerId = 8888;
  static constexpr uint32_t kRetryPeriodMs = 15000;
  static constexpr int kMinLineLength = 19;
  // A stream without line ends must not grow memory: the stored line is cut
  // to 200 anyway, so bytes past this are dropped until the next line end.
  static constexpr std::size_t kMaxAssembledLine = 1024;
  // Posted to ourselves through the link owner: lines a link handed over
  // are uploaded after the hand-off has returned, so that the link reads
  // (and the exchange sends) on while an upload waits for the server.
  // Clear of the numbers the links use (LinkOwner.h).
  static constexpr uint32_t kUploadMsg = 0x84F0;  // WM_APP + 0x04F0

  // `owner` receives the link threads' notifications and hands them back
  // through Dispatch. `setUploadAddress` gives the upload address to the
  // uploaded-record store at each start.
  Capture(CaptureView& view, basRead& read, LinkOwner& owner,
          std::function<void(const std::string&)> setUploadAddress);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  void LoadFilter() { aFilterRead = LoadFilterRead(); }

  void ButtonStartStop();
  bool IsStarted() const;
  void CloseConnect();
  // Timer ticks and link notifications; false when the event is not ours.
  bool Dispatch(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  void ReadSerial();
  void ReadTCP();
  void ShowErrorInfo();
  void ButtonDeleteRead();
  void ButtonFilter();

  // Cuts text into lines and uploads the lines it completed; public for the
  // window's tests and the headless mode.
  void ProcessText(std::string_view text);

  // Lines cut from the exchange's text that the journal refused, oldest
  // first. While there are any, the link takes nothing more from the
  // exchange; each retry tick tries to store them.
  const std::deque<std::string>& LinesInHand() const { return inHand_; }
  // Tries to store the lines in hand; true when none is left.
  bool StoreLinesInHand();
  // How often a lasting refusal of the journal is told.
  std::chrono::milliseconds journalNoticePeriod{60000};

  FilterList aFilterRead;
  std::string cReadLine;
  bool lReading = false;
  std::unique_ptr<Serial> oSerial;
  std::unique_ptr<TCPSocket> oTCPSocket;

 private:
  void Stop();
  void Start();
  bool Validate(const CaptureSettings& s);
  void StartTcp(const CaptureSettings& s);
  void StartSerial(const CaptureSettings& s);
  // Cuts text into lines, each journaled at once; true when a line was
  // accepted. Nothing here lets events run, so the whole chunk is in lines
  // (and on disk) before any upload starts.
  bool CutLines(std::string_view text);
  bool LineComplete();
  // Uploads the new lines at once (ProcessText) or from a posted message.
  void Upload(bool accepted);
  void PostUpload(bool accepted);
  void HoldLink(bool hold);
  // Tells of lines in hand when a notice is due; the operator may give up.
  void JournalNotice();
  std::string JournalReason() const;
  [[noreturn]] void EndWithLinesInHand();
  // The window's status text says whether the exchange answers; the
  // service's view gets the status and its number.
  void LinkStatus(TcpStatus status, intptr_t value);

  CaptureView& view_;
  basRead& read_;
  LinkOwner& owner_;
  std::function<void(const std::string&)> setUploadAddress_;
  // TCP hand-offs that arrived while text was being cut (possible only when
  // a retry question about the journal runs its own event loop).
  std::deque<std::string> heldChunks_;
  bool uploadPosted_ = false;
  std::string linkProblem_;  // the last failed connect or loss, until connected
  std::deque<std::string> inHand_;
  std::chrono::steady_clock::time_point nextJournalNotice_{};
  bool askingJournal_ = false;
};

}  // namespace kx
