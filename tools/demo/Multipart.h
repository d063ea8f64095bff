#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kx::demo {

// The value of the form field `name` in a multipart/form-data body, given
// the request's Content-Type (which carries the boundary); none when the
// type has no boundary or no part carries that name.
std::optional<std::string> FormField(std::string_view contentType, std::string_view body, std::string_view name);

}  // namespace kx::demo
