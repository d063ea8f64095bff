#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace kx {

// The report a failed upload leaves on its line: "DD/MM/YYYY hh:mm:ss" in
// local time, CR LF, the reason, CR LF, and the server's whole answer (or
// the client's failure text), bytes as they came.
std::string UploadFailureReport(std::string_view reason, std::string_view answer,
                                std::time_t when = std::time(nullptr));

}  // namespace kx
