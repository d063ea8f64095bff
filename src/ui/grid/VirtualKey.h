#pragma once

namespace kx {

// Key codes of the grid's key commands are the usual virtual-key numbers
// (13 Enter, 38 Up, 40 Down, 46 Delete, ...). Maps a Qt key to its code;
// 0 for keys without one.
int VirtualKeyOf(int qtKey);

}  // namespace kx
