/*
 * Builds the one-field filter table and refuses appends past kMaxRows.
 */
#include "basFilter.h"

namespace kx {

basFilter::basFilter() : RecordStore({{"FILTER", FieldType::Character, kWidth, 0}}) {}

bool basFilter::Append() { return LastRec() < kMaxRows && RecordStore::Append(); }

}  // namespace kx
