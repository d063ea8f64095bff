#pragma once
#include <optional>
#include <string>

#include "Field.h"

namespace kx {

// How a picture such as "999,999,999.99" shows a number: grouped thousands
// when it holds a ",", and as many decimals as it has digits after the ".".
// Without a picture a number shows the field's decimals, ungrouped.
struct NumberPicture {
  bool group = false;
  int decimals = 0;
};
NumberPicture ParsePicture(const std::string& picture, int fieldDecimals);

// A value as the grid shows it, in the program's conventions (DD/MM/YYYY,
// "." thousands, "," decimals); bytes stay bytes.
std::string CellText(const FieldSpec& field, const FieldValue& value, const std::string& picture);
// A value as it is offered for editing: the same, without grouping, and
// nothing for the empty date.
std::string CellEditText(const FieldSpec& field, const FieldValue& value);
// The value an operator typed; nothing when the text does not read as one.
std::optional<FieldValue> ParseCellText(const FieldSpec& field, const std::string& text);

}  // namespace kx
