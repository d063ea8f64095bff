#pragma once
#include "TempHome.h"

namespace kx::test {

// A throwaway settings directory with the program's name set and the
// process-wide registry object in place, as start-up leaves them; the
// registry object is released again when the object goes.
class TempHive {
 public:
  TempHive();
  ~TempHive();
  TempHive(const TempHive&) = delete;
  TempHive& operator=(const TempHive&) = delete;

  const std::filesystem::path& path() const { return home_.path(); }

 private:
  TempHome home_;
};

}  // namespace kx::test
