/*
 * Appends characters, numbers and rule lines to storage the caller owns, each call returning the
 * object so that calls chain. Numbers go through addUnsigned, and all text ends in add, which
 * drops what does not fit and keeps the buffer zero-terminated.
 */
#pragma once

// Text built in a fixed buffer with no allocation, locks or locale: the crash
// handler writes its report with it, inside a fatal signal's handler.

#include <cstddef>
#include <cstdint>

namespace CrashReporter
{
class SafeText
{
public:
    // The storage must outlive this object and hold at least one char, since clear() writes the
    // terminator without looking at size.
    SafeText (char* storage, std::size_t capacity) noexcept : buffer (storage), size (capacity) { clear(); }

    void clear() noexcept
    {
        length = 0;
        buffer[0] = 0;
    }
    SafeText& add (const char* text) noexcept
    {
        // One char stays reserved for the terminator: a capacity of 4 keeps "abc" of "abcdef".
        while (text != nullptr && *text != 0 && length + 1 < size)
            buffer[length++] = *text++;
        buffer[length] = 0;
        return *this;
    }
    SafeText& add (char c) noexcept
    {
        if (length + 1 < size)
            buffer[length++] = c;
        buffer[length] = 0;
        return *this;
    }
    SafeText& addDecimal (long long value) noexcept
    {
        if (value < 0)
        {
            add ('-');
            // Adding 1 before negating keeps the lowest long long from overflowing: -5 becomes 4,
            // then 5 as unsigned.
            return addUnsigned ((unsigned long long) (-(value + 1)) + 1, 10, 1);
        }
        return addUnsigned ((unsigned long long) value, 10, 1);
    }
    // Lower-case hexadecimal without leading zeros.
    SafeText& addHex (unsigned long long value) noexcept { return addUnsigned (value, 16, 1); }
    SafeText& addPadded (unsigned long long value, int digits) noexcept { return addUnsigned (value, 10, digits); }
    SafeText& addRule() noexcept
    {
        for (int i = 0; i < 80; ++i)
            add ('=');
        return add ('\n');
    }

    const char* text() const noexcept { return buffer; }
    std::size_t getLength() const noexcept { return length; }

private:
    SafeText& addUnsigned (unsigned long long value, unsigned base, int minDigits) noexcept
    {
        char digits[32];
        int n = 0;
        // Digits come out lowest first and are added from the end: 7 with minDigits 3 is stored as
        // "700" and written as "007". The do-while gives 0 its one digit.
        do
        {
            const auto d = (unsigned) (value % base);
            digits[n++] = (char) (d < 10 ? '0' + d : 'a' + d - 10);
            value /= base;
        } while (value != 0 && n < 32);
        while (n < minDigits && n < 32)
            digits[n++] = '0';
        while (n > 0)
            add (digits[--n]);
        return *this;
    }

    char* buffer;
    std::size_t size;
    std::size_t length = 0;
};
} // namespace CrashReporter
