#include "Common/VarDeepEquals.h"

#include <cmath>

namespace Virodad
{
static bool arraysDeepEqual (const juce::var& a, const juce::var& b)
{
    if (!a.isArray() || !b.isArray())
        return false;

    const auto* arrayA = a.getArray();
    const auto* arrayB = b.getArray();

    if (arrayA == arrayB)
        return true;

    if (arrayA->size() != arrayB->size())
        return false;

    for (int i = 0; i < arrayA->size(); ++i)
        if (!varDeepEquals (arrayA->getReference (i), arrayB->getReference (i)))
            return false;

    return true;
}

static bool objectsDeepEqual (const juce::var& a, const juce::var& b)
{
    if (!a.isObject() || !b.isObject())
        return false;

    auto* objectA = a.getDynamicObject();
    auto* objectB = b.getDynamicObject();

    if (objectA == objectB)
        return true;

    // Objects that are not plain JSON objects carry no comparable properties.
    if (objectA == nullptr || objectB == nullptr)
        return a == b;

    const auto& propsA = objectA->getProperties();
    const auto& propsB = objectB->getProperties();

    if (propsA.size() != propsB.size())
        return false;

    for (int i = 0; i < propsA.size(); ++i)
    {
        if (propsA.getName (i) != propsB.getName (i))
            return false;

        if (!varDeepEquals (propsA.getValueAt (i), propsB.getValueAt (i)))
            return false;
    }

    return true;
}

bool varDeepEquals (const juce::var& a, const juce::var& b)
{
    if (a.isVoid() && b.isVoid())
        return true;

    // States copied from one another share their arrays and objects: the same one is equal to itself.
    if (a.isArray() && b.isArray() && a.getArray() == b.getArray())
        return true;
    if (a.isObject() && b.isObject() && a.getDynamicObject() != nullptr && a.getDynamicObject() == b.getDynamicObject())
        return true;

    if (a.isArray() || b.isArray())
        return arraysDeepEqual (a, b);

    if (a.isObject() || b.isObject())
        return objectsDeepEqual (a, b);

    // The comparison below subtracts, and infinity minus infinity is no number.
    if (a.isDouble() && b.isDouble() && std::isinf ((double)a) && std::isinf ((double)b))
        return ((double)a > 0.0) == ((double)b > 0.0);

    // juce::var's own comparison converts the right side to the left side's
    // type (0 == void holds, void == 0 does not), so ask both ways to keep the
    // result independent of argument order.
    return a == b && b == a;
}
} // namespace Virodad
