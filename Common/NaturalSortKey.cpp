/*
 * Classifies each character of a name once, then orders two names by walking their prepared arrays
 * in step. Runs of digits are compared as numbers by the two helpers, other characters by their
 * upper-case form. The closing zero entry is neither space nor digit, so it ends the inner loops
 * without length checks.
 */
#include "Common/NaturalSortKey.h"

namespace Virodad
{
namespace
{
template <typename Char>
int compareDigitsRight (const Char* a, const Char* b) noexcept
{
    // The longer run is the larger number; at equal length the first differing digit, kept in
    // bias, decides. So 9 comes before 12, and 12 before 13.
    for (int bias = 0;; ++a, ++b)
    {
        if (!(a->digit || b->digit))
            return bias;
        if (!a->digit)
            return -1;
        if (!b->digit)
            return 1;
        if (a->original != b->original && bias == 0)
            bias = a->original < b->original ? -1 : 1;
    }
}

template <typename Char>
int compareDigitsLeft (const Char* a, const Char* b) noexcept
{
    // Used when a run starts with 0: the first difference decides, so 05 comes before 1.
    for (;; ++a, ++b)
    {
        if (!(a->digit || b->digit))
            return 0;
        if (!a->digit)
            return -1;
        if (!b->digit)
            return 1;
        if (a->original != b->original)
            return a->original < b->original ? -1 : 1;
    }
}
} // namespace

NaturalSortKey::NaturalSortKey (const juce::String& text)
{
    chars.reserve ((size_t) text.length() + 1);
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        const auto upper = juce::CharacterFunctions::toUpperCase (c);
        chars.push_back ({c, upper, juce::CharacterFunctions::isWhitespace (c), juce::CharacterFunctions::isDigit (c),
                          juce::CharacterFunctions::isLetterOrDigit (upper)});
        if (c == 0)
            break;
    }
}

// The same walk as compareNatural, over characters classified in advance.
int NaturalSortKey::compare (const NaturalSortKey& other) const noexcept
{
    const auto* a = chars.data();
    const auto* b = other.chars.data();
    for (bool firstLoop = true;; firstLoop = false)
    {
        if (!firstLoop && (a->space != b->space))
        {
            if (a->original == 0)
                return -1;
            if (b->original == 0)
                return 1;
            return b->space ? 1 : -1;
        }
        while (a->space)
            ++a;
        while (b->space)
            ++b;
        // Equal runs fall through, and their digits are then matched one by one below.
        if (a->digit && b->digit)
            if (const auto result = (a->original == '0' || b->original == '0') ? compareDigitsLeft (a, b)
                                                                                : compareDigitsRight (a, b);
                result != 0)
                return result;
        const auto& ca = *a++;
        const auto& cb = *b++;
        if (ca.upper == cb.upper)
        {
            if (ca.upper == 0)
                return 0;
            continue;
        }
        // Punctuation and the closing zero sort before letters and digits, so "ab" precedes "abc".
        if (cb.upperAlphaNum && !ca.upperAlphaNum)
            return -1;
        if (ca.upperAlphaNum && !cb.upperAlphaNum)
            return 1;
        return ca.upper < cb.upper ? -1 : 1;
    }
}
} // namespace Virodad
