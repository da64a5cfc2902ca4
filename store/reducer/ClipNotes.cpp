/*
 * Converts a note object to a ClipNote and back, filling in defaults when reading and tidying
 * values when writing. The two directions are not exact inverses: a note read with duration 0 is
 * written back with 0.03125.
 */
#include "store/reducer/ClipNotes.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
namespace
{
// 1/32 beat. Applied only on writing, so a ClipNote in memory may be shorter.
constexpr double shortestNoteBeats = 0.03125;
const juce::Identifier pitchKey ("note");
const juce::Identifier velocityKey ("velocity");
const juce::Identifier startKey ("start");
const juce::Identifier durationKey ("duration");
const juce::Identifier panKey ("pan");
const juce::Identifier mutedKey ("muted");
} // namespace

ClipNote readClipNote (const juce::var& object, double missingDuration)
{
    ClipNote note;
    note.pitch = Virodad::readJsonInt (object, "note", 60);
    note.velocity = Virodad::readJsonInt (object, "velocity", 100);
    note.start = Virodad::readJsonDouble (object, "start", 0.0);
    note.duration = std::max (0.0, Virodad::readJsonDouble (object, "duration", missingDuration));

    // An absent pan stays nullopt instead of becoming 0, so clipNoteToVar can leave it out again.
    if (object.hasProperty (panKey))
        note.pan = Virodad::readJsonDouble (object, "pan", 0.0);

    note.muted = Virodad::readJsonBool (object, "muted", false);
    return note;
}

juce::var clipNoteToVar (const ClipNote& note)
{
    // The returned juce::var holds the reference-counted object, so nothing here deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty (pitchKey, note.pitch);
    object->setProperty (velocityKey, note.velocity);
    object->setProperty (startKey, std::abs (note.start) <= 1e-9 ? 0.0 : note.start);
    object->setProperty (durationKey, std::max (note.duration, shortestNoteBeats));

    if (note.pan.has_value())
        object->setProperty (panKey, *note.pan);

    if (note.muted)
        object->setProperty (mutedKey, true);

    return juce::var (object);
}
} // namespace VirodadStore
