#pragma once
// TEMPORARY: stands for the uploaded-record store until it is merged.
#include <cstdint>
#include <optional>
#include <string>

#include "LineUploader.h"

namespace kx {

class StandInRecords : public LineUploader {
 public:
  std::string cHttpLokasi;
  std::optional<int64_t> lastId;
  Outcome Upload(const std::string& line, std::string& report) override;
};

}  // namespace kx
