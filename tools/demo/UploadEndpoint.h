#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CallLine.h"
#include "UniqueFd.h"
#include "WakeFd.h"

namespace kx::demo {

// The upload server on 127.0.0.1: POST /_uploadrec.php with the multipart
// field BACA holding one call line. A line it can read is stored under the
// next ID and answered with the call record as a JSON object; any other
// line gets "ERROR: ..." and is not stored. One request per connection.
class UploadEndpoint {
 public:
  struct Stored {
    int64_t id;
    std::string line;
  };

  // `refuseEvery` > 0 answers every n-th upload "ERROR: ..." as a busy
  // server would. With `log`, every stored record is appended there as
  // ID TAB line LF. Throws std::system_error when the port cannot be had.
  UploadEndpoint(uint16_t port, int refuseEvery = 0, std::filesystem::path log = {});
  ~UploadEndpoint();
  UploadEndpoint(const UploadEndpoint&) = delete;
  UploadEndpoint& operator=(const UploadEndpoint&) = delete;

  // How the server misbehaves: refuses with "ERROR: ...", answers 503
  // with a JSON body, takes connections and never answers, or is down
  // (nothing listens on its port).
  enum class Fault { None, Refuse, Unavailable, BlackHole, Down };

  uint16_t Port() const { return port_; }
  void SetFault(Fault fault);
  // While set, every upload is refused, as by a server that is down.
  void SetRefusing(bool refusing);
  std::vector<Stored> StoredRecords() const;
  // Requests that carried a BACA field.
  int Uploads() const;

 private:
  void Serve();
  int ReadRequest(int fd, std::string& head, std::string& body);
  void Handle(int fd);
  std::string Route(const std::string& head, const std::string& body, int& status);

  uint16_t port_ = 0;
  UniqueFd listen_;
  WakeFd wake_;
  int refuseEvery_;
  std::filesystem::path log_;

  mutable std::mutex mutex_;
  std::vector<Stored> stored_;
  int uploads_ = 0;
  bool refusing_ = false;
  Fault fault_ = Fault::None;
  bool stopping_ = false;

  std::thread thread_;
};

// The answer for a stored call: a JSON object with the keys "ID",
// "Tanggal" (YYYY-MM-DD), "Jam", "Ext", "Line", "NoTelp", "Keterangan",
// "Durasi", "DurasiDetik" and "Biaya".
std::string RecordJson(const CallRecord& call, int64_t id);

}  // namespace kx::demo
