/*
 * Uploads one line as form field BACA to /_uploadrec.php on the cHttpLokasi host and parses the
 * JSON answer. A parser error message turns into a failure report; otherwise the answer's ID goes
 * to lastId.
 */
#include "StandInRecords.h"

#include "ByteText.h"
#include "HttpFormData.h"
#include "JSONParser.h"

namespace kx {

LineUploader::Outcome StandInRecords::Upload(const std::string& line, std::string& report) {
  // A blank line or a blank host skips the upload, so nothing is sent.
  if (IsBlank(line) || IsBlank(cHttpLokasi)) return Outcome::Skipped;
  cHttpFormData form("Torvex");
  form.DataReset();
  form.DataAdd("BACA", line);
  std::string answer = form.GetDocument(cHttpLokasi, "/_uploadrec.php");
  const bool noAnswer = form.LastOutcome() == HttpOutcome::NoAnswer;
  form.CloseRemote();
  JSONParser parser;
  parser.LoadFromString(answer);
  if (!parser.cErrMsg.empty()) {
    // The report opens with a stamp of the shape ReportHeadline skips, so the headline shown is
    // the parser's message.
    report = "00/00/0000 00:00:00\r\n" + parser.cErrMsg + "\r\n" + answer;
    return noAnswer ? Outcome::NoAnswer : Outcome::Refused;
  }
  auto object = parser.RootJson()->ValAsObject();
  lastId = object ? object->GetLongInt("ID") : 0;
  return Outcome::Accepted;
}

}  // namespace kx
