/*
 * Turns the editor's settings into JSON and back, with limited() as the one gate for values read
 * from a file. load() goes through fromJsonText() to limited(), so a hand-edited file can't bring
 * in an out-of-range value, while save() writes the fields as they stand.
 */
#include "editors/beats/BeatsEditorPrefs.h"

#include "Common/OutsideText.h"
#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

int BeatsEditorPrefs::snapRowTint (int tint)
{
    // Halfway values round up (a tint of 4.5 would be 6), so 4 gives 3 and 5 gives 6.
    const int clamped = juce::jlimit (0, 15, tint);
    return ((clamped + 1) / 3) * 3;
}

BeatsEditorPrefs BeatsEditorPrefs::limited (int scheme, int width, int voices, int tint)
{
    BeatsEditorPrefs p;
    p.colourScheme = juce::jlimit (0, 2, scheme);
    // Wider cells than this would overflow the grid's pixel sums.
    p.cellWidth = width > 0 ? std::min (width, maxCellWidth) : 28;
    // Zero or less means "not set" and gives the default, while too large a value is capped: 0
    // gives 4, 20 gives 16.
    p.maxVoices = voices > 0 ? std::min (voices, 16) : 4;
    p.rowTint = snapRowTint (tint);
    return p;
}

BeatsEditorPrefs BeatsEditorPrefs::fromJsonText (const juce::String& text)
{
    juce::var document;
    if (Virodad::parseJsonSafely (text, document).failed() || !document.isObject())
        return {};
    // A default-made object supplies the fallbacks, so a key that can't be read keeps the default
    // from the header.
    const BeatsEditorPrefs d;
    return limited (Virodad::readJsonInt (document, "colorScheme", d.colourScheme),
                    Virodad::readJsonInt (document, "cellWidth", d.cellWidth),
                    Virodad::readJsonInt (document, "maxVoices", d.maxVoices),
                    Virodad::readJsonInt (document, "rowTint", d.rowTint));
}

juce::String BeatsEditorPrefs::toJsonText() const
{
    auto* object = new juce::DynamicObject();
    // The var made below takes over the reference-counted object, so nothing here deletes it.
    object->setProperty ("colorScheme", colourScheme);
    object->setProperty ("cellWidth", cellWidth);
    object->setProperty ("maxVoices", maxVoices);
    object->setProperty ("rowTint", rowTint);
    return juce::JSON::toString (juce::var (object), true) + "\r\n";
}

juce::File BeatsEditorPrefs::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("beats_editor_prefs.json");
}

BeatsEditorPrefs BeatsEditorPrefs::load (const juce::File& file)
{
    return file.existsAsFile() ? fromJsonText (Virodad::readTextFile (file)) : BeatsEditorPrefs{};
}

bool BeatsEditorPrefs::save (const juce::File& file) const
{
    // The folder may not exist on a first run, so it is made first. The null line-ending argument
    // keeps the CRLF from toJsonText() as written.
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (toJsonText(), false, false, nullptr);
}
