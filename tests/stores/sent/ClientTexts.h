#pragma once

namespace kx::test {

// Whether the HTTP client's own failure texts are the ones the tables name
// (libcurl's). The Windows client words them its own way; there a failure
// line is checked by the address it ends with.
bool ExactClientTexts();

}  // namespace kx::test
