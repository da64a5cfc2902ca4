#include "Common/NotesJson.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace Virodad
{
juce::var notesToJson (const juce::MidiMessageSequence& notes, const NoteJsonOptions& options)
{
    // A note-on without a link ends at the next note-off (or zero-velocity
    // note-on) of its note number on any channel: found for all in one pass
    // from the end, where a search per note took quadratic time.
    const int count = notes.getNumEvents();
    std::vector<std::optional<double>> unlinkedEnd ((size_t)count);
    {
        std::array<std::optional<double>, 128> nextOff;
        for (int i = count; --i >= 0;)
        {
            const auto* e = notes.getEventPointer (i);
            const auto& m = e->message;
            if (!m.isNoteOnOrOff() || m.getNoteNumber() > 127)
                continue;
            if (m.isNoteOn())
                unlinkedEnd[(size_t)i] = nextOff[(size_t)m.getNoteNumber()];
            else
                nextOff[(size_t)m.getNoteNumber()] = m.getTimeStamp();
        }
    }

    juce::Array<juce::var> result;
    for (int i = 0; i < count; ++i)
    {
        const auto* event = notes.getEventPointer (i);
        const auto& m = event->message;
        if (!m.isNoteOn())
            continue;

        std::optional<double> duration;
        if (event->noteOffObject != nullptr)
            duration = event->noteOffObject->message.getTimeStamp() - m.getTimeStamp();
        else if (const auto end = unlinkedEnd[(size_t)i])
            duration = *end - m.getTimeStamp();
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

void notesFromJson (const juce::var& notes, juce::MidiMessageSequence& out, int defaultChannel)
{
    out.clear();
    const auto* list = notes.getArray();
    if (list == nullptr)
        return;

    // Each note's own two events, linked after one sort: repeated (pitch,
    // start) pairs cost nothing extra, where pairing by searching the
    // sequence took quadratic time.
    struct Event
    {
        juce::MidiMessage message;
        int note = 0; // index among the notes read
    };
    std::vector<Event> events;
    events.reserve ((size_t)list->size() * 2);
    int count = 0;
    for (const auto& entry : *list)
    {
        // An entry without "note" is middle C; one that is no object at all
        // reads every value as its default.
        // Muted in the editor: kept in the clip, never played.
        if (readJsonBool (entry, "muted", false))
            continue;
        const int noteNumber = juce::jlimit (0, 127, readJsonInt (entry, "note", 60));
        const int channel = juce::jlimit (1, 16, readJsonInt (entry, "channel", defaultChannel));
        const auto velocity = (juce::uint8)juce::jlimit (1, 127, readJsonInt (entry, "velocity", 100));
        const double start = std::max (0.0, readJsonDouble (entry, "start", 0.0));
        const double duration = std::max (0.03125, readJsonDouble (entry, "duration", 1.0));
        // Two finite halves can still end past the largest double.
        if (!std::isfinite (start + duration))
            continue;
        events.push_back ({juce::MidiMessage::noteOn (channel, noteNumber, velocity).withTimeStamp (start), count});
        events.push_back ({juce::MidiMessage::noteOff (channel, noteNumber).withTimeStamp (start + duration), count});
        ++count;
    }
    // Same times keep the order of the list, as adding them one by one would.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                      { return a.message.getTimeStamp() < b.message.getTimeStamp(); });

    std::vector<juce::MidiMessageSequence::MidiEventHolder*> onOf ((size_t)count, nullptr);
    for (auto& e : events)
    {
        auto* holder = out.addEvent (std::move (e.message));
        auto& on = onOf[(size_t)e.note];
        if (on == nullptr)
            on = holder; // a note-on sorts before its own note-off
        else
            on->noteOffObject = holder;
    }
}
} // namespace Virodad
