/*
 * Compares two juce::var trees strictly and names the place of the first mismatch. Both functions
 * walk the trees recursively; takeOurZeros changes one tree in place, so it has to run before
 * firstDifference if its exception is to count.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <string>

namespace VirodadTest
{
// The first difference between two trees, types included (int, int64 and
// double are told apart, doubles compared bit for bit), or empty.
inline std::string firstDifference (const juce::var& a, const juce::var& b, const std::string& path = "$")
{
    // Names the stored type without converting, so the int 1 and the double 1.0 already differ
    // here. Once the kinds match, the casts below read both values as the same type.
    const auto kind = [] (const juce::var& v)
    {
        if (v.isVoid())
            return "void";
        if (v.isBool())
            return "bool";
        if (v.isInt())
            return "int";
        if (v.isInt64())
            return "int64";
        if (v.isDouble())
            return "double";
        if (v.isString())
            return "string";
        if (v.isArray())
            return "array";
        if (v.getDynamicObject() != nullptr)
            return "object";
        return "other";
    };
    const std::string ka = kind (a), kb = kind (b);
    if (ka != kb)
        return path + ": " + ka + " vs " + kb;
    if (ka == "bool" && (bool)a != (bool)b)
        return path + ": bool";
    if ((ka == "int" || ka == "int64") && (juce::int64)a != (juce::int64)b)
        return path + ": " + a.toString().toStdString() + " vs " + b.toString().toStdString();
    if (ka == "double")
    {
        const double x = a, y = b;
        // Comparing bits tells 0.0 from -0.0, which == would call equal. Two NaNs count as equal
        // whatever their bits.
        if (std::memcmp (&x, &y, sizeof (double)) != 0 && !(std::isnan (x) && std::isnan (y)))
            return path + ": " + juce::String (x, 20).toStdString() + " vs " + juce::String (y, 20).toStdString();
    }
    if (ka == "string" && std::strcmp (a.toString().toRawUTF8(), b.toString().toRawUTF8()) != 0)
        return path + ": \"" + a.toString().toStdString() + "\" vs \"" + b.toString().toStdString() + "\"";
    if (ka == "array")
    {
        const auto &x = *a.getArray(), &y = *b.getArray();
        if (x.size() != y.size())
            return path + ": " + std::to_string (x.size()) + " vs " + std::to_string (y.size()) + " elements";
        // The path grows with each level, so a mismatch in the third element of a property
        // "tracks" is reported under $.tracks[2].
        for (int i = 0; i < x.size(); ++i)
            if (auto d = firstDifference (x[i], y[i], path + "[" + std::to_string (i) + "]"); !d.empty())
                return d;
    }
    if (ka == "object")
    {
        const auto &x = a.getDynamicObject()->getProperties(), &y = b.getDynamicObject()->getProperties();
        if (x.size() != y.size())
            return path + ": " + std::to_string (x.size()) + " vs " + std::to_string (y.size()) + " properties";
        for (int i = 0; i < x.size(); ++i)
        {
            const auto name = x.getName (i).toString().toStdString();
            // Properties are compared by position, so the same names in another order count as a
            // difference. The sizes were found equal above, which keeps index i valid in both
            // sets.
            if (x.getName (i) != y.getName (i))
                return path + ": property " + std::to_string (i) + " is " + name + " vs " +
                       y.getName (i).toString().toStdString();
            if (auto d = firstDifference (*x.getVarPointerAt (i), *y.getVarPointerAt (i), path + "." + name);
                !d.empty())
                return d;
        }
    }
    return {};
}

// Where JUCE reads a zero with a huge exponent ("0e400") as infinity our
// reader gives zero: `theirs` takes ours there, so the rest can be compared.
inline void takeOurZeros (const juce::var& ours, juce::var& theirs)
{
    // A -0.0 of ours passes this test too and is copied with its sign, as the later comparison of
    // bits needs.
    if (theirs.isDouble() && std::isinf ((double)theirs) && ours.isDouble() && (double)ours == 0.0)
        theirs = ours;
    else if (auto* theirList = theirs.getArray(); theirList != nullptr && ours.isArray())
        for (int i = 0; i < theirList->size() && i < ours.size(); ++i)
            takeOurZeros (ours[i], theirList->getReference (i));
    else if (auto* theirObject = theirs.getDynamicObject(); theirObject != nullptr && ours.getDynamicObject() != nullptr)
    {
        for (int i = 0; i < theirObject->getProperties().size(); ++i)
        {
            const auto name = theirObject->getProperties().getName (i);
            // Looked up by name, so the order of properties plays no part here. A name that ours
            // lacks gives a void value, which matches no branch and leaves theirs as it was.
            takeOurZeros (ours[name], *theirObject->getProperties().getVarPointerAt (i));
        }
    }
}
} // namespace VirodadTest
