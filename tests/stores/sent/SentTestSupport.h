#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "Date.h"
#include "TestHttpServer.h"

namespace kx::test {

// A server that reads the request and never answers.
inline HttpReply SilentReply() {
  HttpReply reply;
  reply.behaviour = HttpReply::Behaviour::NeverAnswer;
  return reply;
}

// The call record a server makes of a line, as it answers.
inline const std::string kExampleAnswer =
    R"({"ID":7,"Tanggal":"2024-05-31","Jam":"08:15","Ext":"201","Line":"01","NoTelp":"1234",)"
    R"("Keterangan":"LOCAL","Durasi":"00:01:05","DurasiDetik":65,"Biaya":1500.5})";

inline const std::string kBoundary = "--BGJIRJ--QQDJJBME--IKEBMW--GURCWL-HEJPHHZA--";

// The body of an upload of `line`, as it must reach the server.
inline std::string FormBody(const std::string& line) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"BACA\"\r\n\r\n" + line + "\r\n--" +
         kBoundary + "--\r\n";
}

inline std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }
inline std::string RequestBody(const std::string& request) {
  return request.substr(request.find("\r\n\r\n") + 4);
}

inline std::string Stamp(std::time_t t) {
  std::tm tm{};
  kx::LocalTime(t, tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
  return buf;
}

// Checks that `report` is "DD/MM/YYYY hh:mm:ss" of a moment from `from` on,
// CR LF, `reason`, CR LF, `answer`.
inline ::testing::AssertionResult IsFailureReport(const std::string& report, std::time_t from,
                                                  const std::string& reason, const std::string& answer) {
  const std::string rest = "\r\n" + reason + "\r\n" + answer;
  if (report.size() != 19 + rest.size() || report.compare(19, std::string::npos, rest) != 0)
    return ::testing::AssertionFailure() << "report is \"" << report << "\"";
  const std::string stamp = report.substr(0, 19);
  for (std::time_t t = from; t <= std::time(nullptr); ++t)
    if (Stamp(t) == stamp) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "stamp \"" << stamp << "\" is not the time of the upload";
}

}  // namespace kx::test
