#pragma once
// Numbers as the program shows them (plain decimal digits: no separators, no
// leading zeros, no locale) and the one parser for numbers the user types.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_catalogue.h"

namespace velmora {

/// Decimal digits of a 64-bit counter, 1 to 20 of them.
std::string formatCounter(std::uint64_t value);
/// "0", the digits, or "-" and the digits of the magnitude.
std::string formatSigned(std::int32_t value);
/// Decimal digits of an unsigned value: 32-bit settings, and 64-bit memory figures.
std::string formatUnsigned(std::uint64_t value);

/// Value of a text of the digits 0 to 9, read left to right; "" gives 0.
/// Exact for up to 19 digits, so any 10-digit field fits. The caller makes
/// sure every character is a digit.
std::uint64_t parseDigits(std::string_view digits);

/// Outcome of reading a typed number. `message` is the text to show when !ok.
struct FieldResult {
    bool ok;
    std::uint32_t value;
    TextKey message;
};

/// Reads a typed number from 1 to 4,294,967,295 out of a field's UTF-8 text:
/// more than 10 characters is too large whatever they are; any character but
/// 0-9 is invalid; a value above 32 bits is too large; 0 (and "") is invalid.
/// Leading zeros are allowed and count as characters.
FieldResult parseNumberField(std::string_view text, TextKey tooLargeText, TextKey invalidText);

/// The seeds used so far on one page, as the seed combo lists them.
class SeedList {
public:
    /// Puts the value's plain decimal text first, removing an earlier entry of it.
    void remember(std::uint32_t value);
    /// Newest first, each value once.
    const std::vector<std::string>& entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

struct SeedResult {
    bool ok;
    std::uint32_t seed;
    TextKey message;
};

/// Reads the seed field. An empty text takes `tickCount` as the seed and
/// leaves the list alone, so that every run of an empty field gets a fresh
/// seed. Otherwise the text must pass parseNumberField with the seed messages;
/// on success the value is remembered in `remember` when that is non-null.
SeedResult readSeedField(std::string_view text, SeedList* remember, std::uint32_t tickCount);

}  // namespace velmora
