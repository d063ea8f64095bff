/*
 * Converts a time_t to local calendar time with the reentrant localtime_r.
 */
#include "Date.h"

namespace kx {

bool LocalTime(std::time_t t, std::tm& out) { return ::localtime_r(&t, &out) != nullptr; }

}  // namespace kx
