#include "store/json/JsonHelpers.h"

#include "Common/JsonReaders.h"

namespace VirodadStore
{
namespace
{
// The readers work on properties, so the element is held by a one-property object.
juce::var holderOf (const juce::var& element)
{
    auto* holder = new juce::DynamicObject();
    juce::var result (holder);
    holder->setProperty ("element", element);
    return result;
}
} // namespace

juce::int64 int64FromElement (const juce::var& element, juce::int64 defaultValue)
{
    return Virodad::readJsonInt64 (holderOf (element), "element", defaultValue);
}

double doubleFromElement (const juce::var& element, double defaultValue)
{
    return Virodad::readJsonDouble (holderOf (element), "element", defaultValue);
}
} // namespace VirodadStore
