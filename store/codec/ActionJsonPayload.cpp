/*
 * Turns action fields into JSON values and back. The writer puts each field straight into one
 * juce::DynamicObject through chained calls. The int and int64 list functions share one template
 * in each direction, so both widths follow the same rules for empty lists and odd elements.
 * Colours leave as signed 32-bit words and come back through a 64-bit read.
 */
#include "store/codec/ActionJsonRecords.h"

#include "Common/JsonReaders.h"

namespace VirodadStore::ActionJson
{
namespace
{
template <typename Number> juce::var appendedNumbers (const std::vector<Number>& values)
{
    // Starts void; the first append turns it into an array, so {4, 7} becomes [4, 7].
    juce::var list;

    for (const auto value : values)
        list.append (juce::var (value));

    return list;
}

template <typename Number> std::vector<Number> numbersFromArray (const juce::var& value)
{
    std::vector<Number> numbers;

    if (const auto* array = value.getArray())
    {
        numbers.reserve ((size_t)array->size());

        // An unreadable element becomes 0 instead of being skipped, so positions hold: [3, 2.9,
        // "7x", null] gives 3, 2, 7, 0.
        for (const auto& element : *array)
            numbers.push_back ((Number)element);
    }

    return numbers;
}
} // namespace

PayloadWriter::PayloadWriter() : payload (new juce::DynamicObject())
{
    object = payload.getDynamicObject();
}

PayloadWriter& PayloadWriter::set (const char* key, int value)
{
    object->setProperty (key, value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, juce::int64 value)
{
    object->setProperty (key, value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, double value)
{
    object->setProperty (key, value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, float value)
{
    object->setProperty (key, (double)value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, bool value)
{
    object->setProperty (key, value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, const juce::String& value)
{
    object->setProperty (key, value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, const juce::var& value)
{
    object->setProperty (key, value);
    return *this;
}

PayloadWriter& PayloadWriter::set (const char* key, juce::Colour value)
{
    // Opaque white, 0xFFFFFFFF, is stored as -1.
    object->setProperty (key, (int)value.getARGB());
    return *this;
}

PayloadWriter& PayloadWriter::setIfNotEmpty (const char* key, const juce::String& value)
{
    // An empty value does not clear a key set earlier; that value stays.
    if (value.isNotEmpty())
        object->setProperty (key, value);

    return *this;
}

juce::var appendedList (const std::vector<int>& values)
{
    return appendedNumbers (values);
}

juce::var appendedList (const std::vector<juce::int64>& values)
{
    return appendedNumbers (values);
}

std::vector<int> intListFromVar (const juce::var& value)
{
    return numbersFromArray<int> (value);
}

std::vector<juce::int64> int64ListFromVar (const juce::var& value)
{
    return numbersFromArray<juce::int64> (value);
}
// Both -1 and 4294967295 give 0xFFFFFFFF, because the cast to uint32 keeps only the low 32 bits.
juce::Colour slotColourFrom (const juce::var& object, const char* key)
{
    // Wide enough for the word written signed (opaque colours are negative) or unsigned.
    return juce::Colour ((juce::uint32)Virodad::readJsonInt64 (object, key, 0));
}
} // namespace VirodadStore::ActionJson
