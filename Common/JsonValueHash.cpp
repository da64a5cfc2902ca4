/*
 * Walks a juce::var tree depth first and folds what it finds into one running seed. Numbers and
 * text are first reduced by FNV-1a, and the result is mixed into the seed, which already carries
 * everything visited before it. Lists and objects fold in a marker and their size before recursing
 * into their contents.
 */
#include "Common/JsonValueHash.h"

#include <cstring>

namespace Virodad
{
juce::uint64 fnv1a (const void* data, size_t size) noexcept
{
    juce::uint64 h = 0xCBF29CE484222325ull;
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

namespace
{

// Takes the bytes lowest first by shifting, so the result does not depend on the machine's byte
// order.
juce::uint64 fnv1aLittleEndian (juce::uint64 bits)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char> (bits >> (8 * i));
    return fnv1a (bytes, sizeof (bytes));
}

// The shifted copies of the seed make the step depend on order: folding a then b generally differs
// from b then a.
void combine (juce::uint64& seed, juce::uint64 v)
{
    seed ^= v + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

void addInteger (juce::uint64& seed, juce::int64 value)
{
    combine (seed, fnv1aLittleEndian (static_cast<juce::uint64> (value)));
}

void addText (juce::uint64& seed, const juce::String& text)
{
    combine (seed, fnv1a (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void add (juce::uint64& seed, const juce::var& value)
{
    // An int and an int64 of equal value hash alike, while 5 and 5.0 take different branches.
    if (value.isVoid())
        combine (seed, 0x9100Dull);
    else if (value.isBool())
        combine (seed, ((juce::uint64) (bool) value << 16) + 0xB001ull);
    else if (value.isInt() || value.isInt64())
        addInteger (seed, (juce::int64) value);
    else if (value.isDouble())
    {
        double d = value;
        if (d == 0.0)
            d = 0.0; // negative zero counts as zero
        juce::uint64 bits = 0;
        std::memcpy (&bits, &d, sizeof (bits));
        combine (seed, fnv1aLittleEndian (bits));
    }
    else if (value.isString())
        addText (seed, value.toString());
    else if (const auto* list = value.getArray())
    {
        combine (seed, 0xA44A4ull);
        // Without the size, [[1],2] and [[1,2]] would fold the same sequence of markers and
        // numbers.
        addInteger (seed, list->size());
        for (const auto& item : *list)
            add (seed, item);
    }
    else if (auto* object = value.getDynamicObject())
    {
        combine (seed, 0xB0B0ull);
        const auto& properties = object->getProperties();
        addInteger (seed, properties.size());
        for (const auto& property : properties)
        {
            addText (seed, property.name.toString());
            add (seed, property.value);
        }
    }
    else
        addText (seed, value.toString());
}
} // namespace

juce::uint64 hashJsonValue (juce::uint64 seed, const juce::var& value)
{
    add (seed, value);
    return seed;
}
} // namespace Virodad
