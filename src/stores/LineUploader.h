#pragma once
#include <string>

namespace kx {

// What the upload pass of the received lines needs from the uploaded-record
// store: one line offered to the server.
class LineUploader {
 public:
  enum class Outcome {
    Accepted,  // the server took the line and its record was stored
    Refused,   // an answer came that is not a record; the line stays pending
    NoAnswer,  // no HTTP answer at all; the rest of this pass is pointless
    Skipped,   // nothing was sent (blank line or no upload address)
  };

  virtual ~LineUploader() = default;

  // Offers `line` (already trimmed of trailing blanks). On Refused and
  // NoAnswer, `report` holds the failure report for the line's LASTERROR;
  // on Accepted and Skipped it is left empty.
  virtual Outcome Upload(const std::string& line, std::string& report) = 0;

  // A pass over the pending lines has ended: nothing need stay open for the
  // next line (a kept connection, say) until the next pass.
  virtual void PassEnded() {}
};

}  // namespace kx
