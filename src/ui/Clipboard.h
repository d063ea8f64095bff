/*
 * Plain-text access to the system clipboard using std::string.
 */
#pragma once
#include <string>

namespace kx {

void CopyToClipboard(const std::string& text);
std::string ClipboardText();

}  // namespace kx
