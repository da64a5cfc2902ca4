/*
 * Regenerates the notes of clips that have a generator. regenerateGeneratedContent normalises the
 * clip's settings and calls the generator for its type; for a drummer it first asks
 * buildDrummerContext for an accent profile of the other note clips playing at the same time. That
 * profile folds the overlapping notes into sixteen slots of one bar.
 */
#include "store/reducer/GeneratedClips.h"

#include "Common/JsonReaders.h"
#include "Common/PatternGenerators.h"
#include "store/HarmonyTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VirodadStore
{
namespace
{
std::vector<Virodad::Generators::GeneratorScaleChange> generatorScaleChanges (const std::vector<Virodad::HarmonyScaleEvent>& events)
{
    std::vector<Virodad::Generators::GeneratorScaleChange> changes;
    changes.reserve (events.size());
    for (const auto& e : events)
        changes.push_back ({e.beat, e.root, Virodad::Harmony::scaleIntervals (e.scaleId)});
    return changes;
}

std::vector<Virodad::Generators::GeneratorChord> generatorChords (const std::vector<Virodad::HarmonyChordEvent>& events)
{
    std::vector<Virodad::Generators::GeneratorChord> chords;
    chords.reserve (events.size());
    for (const auto& e : events)
        chords.push_back ({e.beat, e.length, e.root, Virodad::Harmony::chordPitchClasses (e)});
    return chords;
}

double barLengthOf (const ProjectState& project)
{
    // A unit below 2 counts as 1, which avoids dividing by zero. 6/8 gives 4 / 8 * 6 = 3 beats;
    // the lower bound of 1 keeps the bar usable as a divisor.
    const int unit = project.beatUnit < 2 ? 1 : project.beatUnit;
    return std::max (1.0, 4.0 / unit * project.beatsPerBar);
}
} // namespace

void regenerateGeneratedContent (ContentState& content, juce::int64 contentId, const AppState& previous,
                                 const ProjectState& project)
{
    // Notes are needed for the part before the visible start too: an offset of 2 and a length of 4
    // give 6 beats.
    const auto span = std::max (content.contentStartOffset, 0.0) + content.lengthBeats;

    if (content.generatorType == 1)
    {
        // The normalised settings are stored back first, since both the context and the generator
        // read them from the clip. Types other than 1 and 2 keep their notes.
        content.generatorState = Virodad::Generators::normaliseDrummerState (content.generatorState);
        const auto context = buildDrummerContext (previous, contentId, content, content.generatorState);
        content.notesData = Virodad::Generators::generateDrummerNotes (span, project.beatsPerBar, project.beatUnit,
                                                           content.generatorState, context);
    }
    else if (content.generatorType == 2)
    {
        content.generatorState = Virodad::Generators::normaliseBassistState (content.generatorState);
        content.notesData = Virodad::Generators::generateBassistNotes (
            span, project.beatsPerBar, project.beatUnit, project.scaleRoot, project.scaleType, content.generatorState,
            generatorChords (project.harmonyChordEvents), generatorScaleChanges (project.harmonyScaleEvents),
            content.startBeat, content.contentStartOffset);
    }
}

juce::var buildDrummerContext (const AppState& previous, juce::int64 contentId, const ContentState& content,
                               const juce::var& settings)
{
    // Written as a negated comparison so that a length that is not a number is refused as well.
    if (!Virodad::readJsonBool (settings, "contextEnabled", true) || !(content.lengthBeats > 1e-9))
        return {};

    const bool allTracks = juce::jlimit (0, 1, Virodad::readJsonInt (settings, "contextSource", 0)) == 1;
    const auto windowStart = content.startBeat;
    const auto windowEnd = content.startBeat + content.lengthBeats;
    const auto barLength = barLengthOf (previous.project);

    std::array<double, 16> accents{};
    bool anyNote = false;

    for (const auto& [id, other] : previous.contents)
    {
        // The clip is skipped by id, as its own earlier notes would otherwise shape the new ones.
        if (id == contentId || other.type != ContentState::Type::Notes)
            continue;

        const auto* notes = other.notesData.getArray();
        if (notes == nullptr || (!allTracks && other.trackIndex != content.trackIndex))
            continue;
        // Clips that merely touch the window do not count: one ending exactly at its start is
        // passed over.
        if (!(windowEnd > other.startBeat && windowStart < other.startBeat + other.lengthBeats))
            continue;

        for (const auto& note : *notes)
        {
            if (!note.isObject())
                continue;

            // Note starts count from their clip, so the clip's start is added to compare them with
            // the window.
            const auto start = Virodad::readJsonDouble (note, "start", 0.0) + other.startBeat;
            if (start < windowStart || start >= windowEnd)
                continue;

            const auto velocity = juce::jlimit (1, 127, Virodad::readJsonInt (note, "velocity", 96));
            auto positionInBar = std::fmod (start, barLength);
            if (positionInBar < 0.0)
                positionInBar += barLength;

            // In a bar of 4 beats, a note at beat 9.5 lies 1.5 into its bar and falls in slot 1.5
            // / 4 * 16 = 6. Notes from different bars add up in the same slot.
            const auto step = juce::jlimit (0, 15, (int)std::floor (positionInBar / barLength * 16.0));
            accents[(std::size_t)step] += velocity / 127.0;
            anyNote = true;
        }
    }

    if (!anyNote)
        return {};

    const auto largest = std::max (0.0, *std::max_element (accents.begin(), accents.end()));
    if (!(largest > 1e-9))
        return {};

    juce::Array<juce::var> slots;
    // Dividing by the largest sum makes the strongest slot 1: sums of 2.0 and 0.5 become 1.0 and
    // 0.25.
    for (const auto accent : accents)
        slots.add ((float)juce::jlimit (0.0, 1.0, accent / largest));

    auto* context = new juce::DynamicObject();
    context->setProperty ("slots", slots);
    return juce::var (context);
}
} // namespace VirodadStore
