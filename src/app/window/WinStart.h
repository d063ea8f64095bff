#pragma once
#include <memory>
#include <string>

#include "CaptureView.h"
#include "ComboList.h"
#include "CustomControl.h"
#include "FormWindow.h"
#include "IpAddressField.h"
#include "Label.h"
#include "MultiLineEdit.h"
#include "PushButton.h"
#include "SingleLineEdit.h"

namespace kx {

class Capture;
class bBrowserRead;
class bBrowserSent;
class basRead;
class basSent;

// The main window: the capture settings, the grids of received lines and of
// uploaded records, the failure text of the selected line and the Filter,
// Start/Stop and Delete buttons. Settings are loaded from the hive when it
// is first shown and saved by Start; closing it stops capture and ends the
// program.
class WinStart : public FormWindow, public CaptureView {
 private:
  // Declared before the controls: the grids that show them go first.
  std::unique_ptr<basSent> sent_;  // takes the uploads of read_
  std::unique_ptr<basRead> read_;

 public:
  static constexpr Size kTemplateSize{535, 371};

  explicit WinStart(Window* owner = nullptr);
  ~WinStart() override;

  // Fills the lists, loads the settings and the reject list, starts the
  // retry timer. Runs once, when the window is first shown.
  void PostInit() override;
  // Stops the retry timer and the link, then closes (which ends the program).
  void Close() override;
  // Timer ticks and link notifications go to the capture control.
  void Dispatch(const Event& event) override;

  void ButtonStartStop();
  void ButtonFilter();
  void ButtonDeleteRead();
  bool IsStarted() const;

  Capture& CaptureControl() const { return *capture_; }
  basRead& ReadStore() const { return *read_; }
  basSent& SentStore() const { return *sent_; }

  // What the capture control asks of its view.
  CaptureSettings Settings() const override;
  void SetStartStopCaption(const std::string& caption) override;
  void SetStatusByte(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void EnableSettings(bool enable) override;
  void SetFocus(Focus where) override;
  void ErrorBox(const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  void ShowErrorInfo(const std::string& text, bool enableDelete) override;
  void EditFilter(std::vector<std::string>& list) override;
  void LoginAnswer(const std::string& text) override;
  bool JournalRefused(const std::string& text, const std::string& file, int systemError) override;
  void JournalResumed(const std::string& text) override;

  std::unique_ptr<GroupBox> oDCGroupBox1;
  std::unique_ptr<Label> oDCPortText;
  std::unique_ptr<Label> oDCBaudRateText;
  std::unique_ptr<Label> oDCDataBitsText;
  std::unique_ptr<Label> oDCParityText;
  std::unique_ptr<Label> oDCStopBitsText;
  std::unique_ptr<Label> oDCTCPText;
  std::unique_ptr<Label> oDCTCPPortText;
  std::unique_ptr<Label> oDCTCPPasswordText;
  std::unique_ptr<Label> oDCHttpText;
  std::unique_ptr<Label> oDCStatusByte;
  std::unique_ptr<Label> oDCStatusText;
  std::unique_ptr<ComboList> oDCPort;
  std::unique_ptr<ComboList> oDCBaudRate;
  std::unique_ptr<ComboList> oDCDataBits;
  std::unique_ptr<ComboList> oDCParity;
  std::unique_ptr<ComboList> oDCStopBits;
  std::unique_ptr<IpAddressField> oDCTCP;
  std::unique_ptr<SingleLineEdit> oDCTCPPort;
  std::unique_ptr<SingleLineEdit> oDCTCPPassword;
  std::unique_ptr<SingleLineEdit> oDCHttp;
  std::unique_ptr<PushButton> oCCButtonFilter;
  std::unique_ptr<PushButton> oCCButtonStartStop;
  std::unique_ptr<CustomControl> oDCbReadArea;
  bBrowserRead* oDCbRead = nullptr;  // owned by its area
  std::unique_ptr<MultiLineEdit> oDCErrorInfo;
  std::unique_ptr<PushButton> oCCButtonDeleteRead;
  std::unique_ptr<CustomControl> oDCbSentArea;
  bBrowserSent* oDCbSent = nullptr;  // owned by its area

 private:
  void BuildControls();
  // The settings labels, sized for their captions in the font in use.
  void FitLabels();
  void FillLists(const CaptureSettings& saved);
  void LoadSettings(const CaptureSettings& saved);

  // Destroyed first: its links notify this window until they are stopped.
  std::unique_ptr<Capture> capture_;
};

}  // namespace kx
