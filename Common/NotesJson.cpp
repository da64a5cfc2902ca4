#include "Common/NotesJson.h"

#include "Common/JsonReaders.h"
#include "Common/MidiSequenceBuilder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Virodad
{
namespace
{
// The note's length from its linked note-off, else from the next note-off
// (or zero-velocity note-on) of the same note number on any channel.
std::optional<double> noteDuration (const juce::MidiMessageSequence& notes, int index)
{
    const auto* on = notes.getEventPointer (index);
    const auto onTime = on->message.getTimeStamp();
    if (on->noteOffObject != nullptr)
        return on->noteOffObject->message.getTimeStamp() - onTime;

    const auto noteNumber = on->message.getNoteNumber();
    for (int j = index + 1; j < notes.getNumEvents(); ++j)
    {
        const auto& m = notes.getEventPointer (j)->message;
        if (m.isNoteOff (true) && m.getNoteNumber() == noteNumber)
            return m.getTimeStamp() - onTime;
    }
    return std::nullopt;
}
} // namespace

juce::var notesToJson (const juce::MidiMessageSequence& notes, const NoteJsonOptions& options)
{
    juce::Array<juce::var> result;
    for (int i = 0; i < notes.getNumEvents(); ++i)
    {
        const auto& m = notes.getEventPointer (i)->message;
        if (!m.isNoteOn())
            continue;

        auto duration = noteDuration (notes, i);
        if (!duration.has_value())
        {
            if (!options.useDefaultDuration)
                continue;
            duration = options.defaultDuration;
        }

        auto* obj = new juce::DynamicObject();
        obj->setProperty ("note", m.getNoteNumber());
        obj->setProperty ("velocity", (int)m.getVelocity());
        if (options.includeChannel)
            obj->setProperty ("channel", m.getChannel());
        obj->setProperty ("start", m.getTimeStamp() + options.offset);
        obj->setProperty ("duration", std::max (*duration, 0.03125));
        result.add (juce::var (obj));
    }
    return result;
}

juce::MidiMessageSequence notesFromJson (const juce::var& notes)
{
    juce::MidiMessageSequence result;
    const auto* list = notes.getArray();
    if (list == nullptr)
        return result;

    static const juce::Identifier noteKey ("note");
    MidiSequenceBuilder events;
    events.reserve ((size_t)list->size() * 2);
    for (const auto& entry : *list)
    {
        if (!entry.isObject() || !entry.hasProperty (noteKey))
            continue;
        const int noteNumber = juce::jlimit (0, 127, readJsonInt (entry, "note", 60));
        const int channel = juce::jlimit (1, 16, readJsonInt (entry, "channel", 1));
        const auto velocity = (juce::uint8)juce::jlimit (1, 127, readJsonInt (entry, "velocity", 100));
        const double start = std::max (0.0, readJsonDouble (entry, "start", 0.0));
        const double duration = std::max (0.03125, readJsonDouble (entry, "duration", 1.0));
        // Two finite halves can still end past the largest double.
        if (!std::isfinite (start + duration))
            continue;
        events.add (juce::MidiMessage::noteOn (channel, noteNumber, velocity), start);
        events.add (juce::MidiMessage::noteOff (channel, noteNumber), start + duration);
    }
    events.appendTo (result);
    result.updateMatchedPairs();
    return result;
}
} // namespace Virodad
