#pragma once
#include "UniqueFd.h"

namespace kx {

using Fd = UniqueFd;

}  // namespace kx
