#pragma once
#include <QIcon>

namespace kx {

// The program's icon, large and small: drawn, so no image file has to be
// found at run time.
QIcon AppIcon();

}  // namespace kx
