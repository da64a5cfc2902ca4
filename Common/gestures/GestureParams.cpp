/*
 * Reads gesture parameters out of a JSON object and turns key and modifier texts into JUCE flags,
 * key codes and display labels. The number readers test the type of a value before converting it,
 * so that a text or a bool is not taken for a number. Both syntax parsers look their names up in
 * one table of lower-case names and therefore lower the case of their input first. They differ on
 * failure: the key parser leaves its outputs untouched, the modifier parser may have added to them
 * already.
 */
#include "Common/gestures/GestureParams.h"

namespace Virodad
{
namespace
{
struct ModifierName
{
    const char* name;
    int flag;
    const char* label;
};

// Several spellings share a flag. Outside Apple's systems JUCE gives commandModifier the same bit
// as ctrlModifier, so there "cmd" and "ctrl" differ in their label alone.
constexpr ModifierName modifierNames[] = {
    {"mod", juce::ModifierKeys::ctrlModifier, "Ctrl"},      {"cmdorctrl", juce::ModifierKeys::ctrlModifier, "Ctrl"},
    {"shift", juce::ModifierKeys::shiftModifier, "Shift"},  {"alt", juce::ModifierKeys::altModifier, "Alt"},
    {"option", juce::ModifierKeys::altModifier, "Alt"},     {"ctrl", juce::ModifierKeys::ctrlModifier, "Ctrl"},
    {"control", juce::ModifierKeys::ctrlModifier, "Ctrl"},  {"cmd", juce::ModifierKeys::commandModifier, "Cmd"},
    {"command", juce::ModifierKeys::commandModifier, "Cmd"},
};

// The match is exact, so the token must come trimmed and in lower case. The result points into the
// constant table and is not to be freed.
const ModifierName* findModifier (const juce::String& token)
{
    for (const auto& m : modifierNames)
        if (token == m.name)
            return &m;
    return nullptr;
}
} // namespace

juce::var gestureParam (const juce::var& params, const juce::String& name)
{
    return params.isObject() ? params.getProperty (juce::Identifier (name), {}) : juce::var();
}

bool isGestureValueGiven (const juce::var& value)
{
    return ! value.isVoid() && ! value.isUndefined();
}

bool isGestureInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

bool isGestureNumber (const juce::var& value)
{
    return isGestureInteger (value) || value.isDouble();
}

double gestureNumber (const juce::var& params, const juce::String& name, double fallback)
{
    // JUCE asserts on an Identifier made from an empty name, so none is built.
    if (name.isEmpty())
        return fallback;
    const auto value = gestureParam (params, name);
    // The type test is needed because var would also convert the text "5" or a bool to a double.
    return isGestureNumber (value) ? (double) value : fallback;
}

bool parseGestureKey (const juce::String& text, juce::KeyPress& key, juce::String& label)
{
    juce::StringArray parts;
    parts.addTokens (text.trim().toLowerCase(), "+", {});
    if (parts.isEmpty())
        return false;

    int flags = 0;
    juce::StringArray labels;
    // All parts but the last must be modifiers. "ctrl+" ends in an empty part, which is refused
    // below as a key.
    for (int i = 0; i < parts.size() - 1; ++i)
    {
        const auto* modifier = findModifier (parts[i].trim());
        if (modifier == nullptr)
            return false;
        flags |= modifier->flag;
        labels.add (modifier->label);
    }

    const auto last = parts[parts.size() - 1].trim();
    struct NamedKey
    {
        const char* name;
        int code;
        const char* label;
    };
    const NamedKey namedKeys[] = {
        {"delete", juce::KeyPress::deleteKey, "Delete"}, {"backspace", juce::KeyPress::backspaceKey, "Backspace"},
        {"escape", juce::KeyPress::escapeKey, "Esc"},    {"esc", juce::KeyPress::escapeKey, "Esc"},
        {"up", juce::KeyPress::upKey, "Up"},             {"down", juce::KeyPress::downKey, "Down"},
        {"left", juce::KeyPress::leftKey, "Left"},       {"right", juce::KeyPress::rightKey, "Right"},
    };
    // 0 means that no named key matched, which sends the text on to the single-character case.
    int code = 0;
    juce::String keyLabel;
    for (const auto& named : namedKeys)
        if (last == named.name)
        {
            code = named.code;
            keyLabel = named.label;
        }
    if (code == 0)
    {
        if (last.length() != 1 || ! last.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789"))
            return false;
        // The code is that of the lower-case letter or digit; the capital goes into the label
        // alone. "ctrl+shift+z" gives the code of "z", two flags and the label "Ctrl+Shift+Z".
        code = (int) last[0];
        keyLabel = last.toUpperCase();
    }
    labels.add (keyLabel);
    key = juce::KeyPress (code, juce::ModifierKeys (flags), 0);
    label = labels.joinIntoString ("+");
    return true;
}

// Flags and labels are added to, not reset, so the caller sets their starting values. With
// ["shift", "foo"] the Shift flag and label are already in when false comes back with badName
// "foo". A void value or an empty array succeeds and adds nothing.
bool parseGestureModifiers (const juce::var& value, int& flags, juce::StringArray& labels, juce::String& badName)
{
    juce::StringArray tokens;
    if (const auto* array = value.getArray())
    {
        // Array elements are not split: "ctrl+shift" as one element is an unknown name, while the
        // same characters given as plain text are two modifiers.
        for (const auto& element : *array)
            tokens.add (element.toString().trim().toLowerCase());
    }
    else if (const auto text = value.toString(); text.isNotEmpty())
    {
        tokens.addTokens (text.toLowerCase(), "+, ", {});
        tokens.removeEmptyStrings();
    }

    for (const auto& token : tokens)
    {
        const auto* modifier = findModifier (token);
        if (modifier == nullptr)
        {
            badName = token;
            return false;
        }
        flags |= modifier->flag;
        labels.add (modifier->label);
    }
    return true;
}
} // namespace Virodad
