#include "text/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

namespace velmora {

namespace {

/// Longest number a field accepts, in characters: 4294967295 has ten.
constexpr std::size_t kMaxFieldCharacters = 10;
constexpr std::uint64_t kMaxFieldValue = 4294967295u;

/// Room for any 64-bit integer in decimal: 20 digits and a sign.
constexpr std::size_t kMaxDecimalCharacters = 21;

/// Decimal digits of `value`, a minus sign first for a negative one. Written
/// into a buffer and copied once: building the text by prepending a sign to
/// a string made GCC 12 see an overlapping copy that cannot happen.
template <class Integer>
std::string decimalOf(Integer value)
{
    std::array<char, kMaxDecimalCharacters> buffer{};
    const std::to_chars_result end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), end.ptr};
}

/// Characters, not bytes: a typed "ä" is one character of the field.
std::size_t characterCount(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

}  // namespace

std::string formatCounter(std::uint64_t value)
{
    return decimalOf(value);
}

std::string formatSigned(std::int32_t value)
{
    return decimalOf(value);
}

std::string formatUnsigned(std::uint64_t value)
{
    return decimalOf(value);
}

std::uint64_t parseDigits(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

FieldResult parseNumberField(std::string_view text, TextKey tooLargeText, TextKey invalidText)
{
    if (characterCount(text) > kMaxFieldCharacters) {
        return {false, 0, tooLargeText};
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {false, 0, invalidText};
    }
    const std::uint64_t value = parseDigits(text);
    if (value > kMaxFieldValue) {
        return {false, 0, tooLargeText};
    }
    if (value == 0) {
        return {false, 0, invalidText};
    }
    return {true, static_cast<std::uint32_t>(value), TXT_LANGUAGE_NAME};
}

void SeedList::remember(std::uint32_t value)
{
    std::string entry = formatUnsigned(value);
    std::erase(m_entries, entry);
    m_entries.insert(m_entries.begin(), std::move(entry));
}

SeedResult readSeedField(std::string_view text, SeedList* remember, std::uint32_t tickCount)
{
    if (text.empty()) {
        return {true, tickCount, TXT_LANGUAGE_NAME};
    }
    const FieldResult field = parseNumberField(text, TXT_ERR_SEED_TOO_LARGE, TXT_ERR_SEED_INVALID);
    if (!field.ok) {
        return {false, 0, field.message};
    }
    if (remember != nullptr) {
        remember->remember(field.value);
    }
    return {true, field.value, TXT_LANGUAGE_NAME};
}

}  // namespace velmora
