// The record table (store/record_table.cpp): what each record of the exchange file does to the
// store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tomarigi {

class TJGdata;

namespace detail {

class Words;

// Applies the record of words to the store; false when no rule takes it (it is then ignored).
bool ApplyRecord(TJGdata& jg, const Words& words);
// The same for the record of a line of length bytes at offset in the file, noting the line when
// the entity it added would be written back as this very line. The words must have been cut
// from the line's bytes.
void ApplyRecordLine(TJGdata& jg, const Words& words, std::uint64_t offset, std::size_t length);
// Whether an ASCII character starts no record code, so that four words starting with it make a
// plain line.
bool StartsNoCode(char c);

}  // namespace detail
}  // namespace tomarigi
