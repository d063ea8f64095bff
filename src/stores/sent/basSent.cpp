#include "basSent.h"

#include "ByteText.h"
#include "HttpFormData.h"
#include "JSONParser.h"
#include "UploadReport.h"

namespace kx {

namespace {

// The transport's reason and the address when no whole answer came; the
// status when the server answered with anything but success (a 503 with a
// JSON body is still no call record). Empty for a good answer.
std::string FailureHeadline(HttpOutcome delivery, long status, const std::string& detail,
                            const std::string& address) {
  std::string why;
  if (delivery != HttpOutcome::Answered)
    why = detail.empty() ? "no answer" : detail;
  else if (status < 200 || status > 299)
    why = "HTTP status " + std::to_string(status);
  if (!why.empty() && !address.empty()) why += ": " + address;
  return why;
}

}  // namespace

basSent::basSent()
    : RecordStore({{"ID", FieldType::Number, 12, 0},
                   {"TANGGAL", FieldType::Date, 8, 0},
                   {"JAM", FieldType::Character, 5, 0},
                   {"EXTENSION", FieldType::Character, 12, 0},
                   {"LINE", FieldType::Character, 12, 0},
                   {"NO_TELP", FieldType::Character, 30, 0},
                   {"KETERANGAN", FieldType::Character, 30, 0},
                   {"DURASI", FieldType::Character, 10, 0},
                   {"DURASI_DTK", FieldType::Number, 10, 0},
                   {"BIAYA", FieldType::Number, 15, 4}}) {}

bool basSent::SendData(const std::string& line, std::string* report) {
  std::string text;
  bool accepted = Upload(line, text) == Outcome::Accepted;
  if (report) *report = std::move(text);
  return accepted;
}

LineUploader::Outcome basSent::Upload(const std::string& line, std::string& report) {
  report.clear();
  const std::string address = Trim(cHttpLokasi);
  const std::string value = Trim(line);
  if (value.empty() || address.empty()) return Outcome::Skipped;

  std::string answer;
  HttpOutcome delivery;
  long status;
  std::string why;
  {
    // A fresh client per line: nothing of one upload reaches the next.
    cHttpFormData http(kAgent);
    http.DataReset();
    http.DataAdd(kFormField, value);
    answer = http.GetDocument(address, kScript);
    http.CloseRemote();
    delivery = http.LastOutcome();
    status = http.LastStatus();
    why = FailureHeadline(delivery, status, http.ErrorDetail(), http.RemoteAddress());
  }

  JSONParser parser;
  parser.LoadFromString(answer);
  std::string reason = parser.cErrMsg;
  JSONObjectRef record;
  if (reason.empty()) {
    record = parser.RootJson()->ValAsObject();
    // The only well-formed alternative to an object: an array holds no
    // call record, and taking it as one would drop the line unrecorded.
    if (!record) reason = kNotAnObject;
  }
  if (!why.empty() || !reason.empty()) {
    // What went wrong on the way comes first; the parser's word follows.
    if (!why.empty()) reason = reason.empty() ? why : why + "\r\n" + reason;
    report = UploadFailureReport(reason, answer);
    return delivery == HttpOutcome::NoAnswer ? Outcome::NoAnswer : Outcome::Refused;
  }
  AppendAnswer(*record);
  return Outcome::Accepted;
}

void basSent::AppendAnswer(const JSONObject& answer) {
  Append();
  const int64_t id = answer.GetLongInt("ID");
  FieldPut("ID", static_cast<double>(id));
  FieldPut("TANGGAL", answer.GetDate("Tanggal"));
  FieldPut("JAM", answer.GetString("Jam"));
  FieldPut("EXTENSION", answer.GetString("Ext"));
  FieldPut("LINE", answer.GetString("Line"));
  FieldPut("NO_TELP", answer.GetString("NoTelp"));
  FieldPut("KETERANGAN", answer.GetString("Keterangan"));
  FieldPut("DURASI", answer.GetString("Durasi"));
  FieldPut("DURASI_DTK", static_cast<double>(answer.GetLongInt("DurasiDetik")));
  FieldPut("BIAYA", answer.GetFloat("Biaya"));
  Commit();
  lastStoredId_ = id;
  if (LastRec() > kCapacity) {
    GoTo(1);
    Delete();
    GoTo(LastRec());
  }
}

}  // namespace kx
