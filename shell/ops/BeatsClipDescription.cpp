/*
 * Turns a beats clip and its track into a chat attachment with structured rows and a one-line
 * summary. The grid, velocity and pan texts hold rows parted by '|', which are joined to the kit's
 * drum rows purely by index; inside a velocity or pan row, commas part the steps. Missing rows or
 * values fall back to defaults, so texts of unequal length still give full rows.
 */
#include "shell/ops/BeatsClipDescription.h"

#include "Common/JsonReaders.h"

namespace Virodad
{
namespace
{
// Every part between the separators, empty ones too; an empty text has none.
juce::StringArray splitParts (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray parts;
    if (text.isEmpty())
        return parts;
    int from = 0;
    // Empty parts are kept so that later rows keep their index: "1||0" gives "1", "" and "0", and
    // a trailing separator adds an empty last part.
    for (int at = text.indexOfChar (separator); at >= 0; at = text.indexOfChar (from, separator))
    {
        parts.add (text.substring (from, at));
        from = at + 1;
    }
    parts.add (text.substring (from));
    return parts;
}

juce::String fittedSteps (const juce::String& steps, int count)
{
    return steps.length() >= count ? steps.substring (0, count) : steps + juce::String::repeatedString ("0", count - steps.length());
}
} // namespace

WhatsAppChat::Attachment describeBeatsClip (const VirodadStore::ContentState& clip,
                                            const VirodadStore::TrackState& track)
{
    WhatsAppChat::Attachment a;
    a.kind = 1;
    a.label = clip.name.isNotEmpty() ? clip.name : juce::String ("Beats clip");
    a.contentId = clip.id;
    a.clipLengthBeats = clip.lengthBeats;
    // A count below 1 falls back to 32; others are clamped, so 2 gives 4 and 100 gives 64.
    const int steps = clip.beatsNumSteps < 1 ? 32 : juce::jlimit (4, 64, clip.beatsNumSteps);
    a.beatsNumSteps = steps;
    a.beatsKitName = track.beatsKitName.isNotEmpty() ? track.beatsKitName
                                                     : readJsonString (track.beatsEngineState, "kitName", {});

    const auto grid = splitParts (clip.beatsGridData, '|');
    const auto velocities = splitParts (clip.beatsVelocityData, '|');
    const auto pans = splitParts (clip.beatsPanData, '|');
    const auto kitRows = track.beatsEngineState.getProperty ("drumTracks", {});
    const int kitCount = kitRows.isArray() ? kitRows.size() : 0;
    // The longest of the four sources sets the row count, up to 24, so kit rows without a pattern
    // are listed too; a clip with no data still gets one row.
    const int rowCount = juce::jlimit (1, 24, juce::jmax (grid.size(), velocities.size(), pans.size(), kitCount));

    juce::Array<juce::var> rows;
    int totalHits = 0;
    for (int i = 0; i < rowCount; ++i)
    {
        const auto kitRow = i < kitCount ? kitRows[i] : juce::var();
        // StringArray gives an empty string past its end, so a missing row splits to no parts.
        const auto rowVelocities = splitParts (velocities[i], ',');
        const auto rowPans = splitParts (pans[i], ',');
        const auto pattern = fittedSteps (grid[i], steps);
        juce::Array<juce::var> hits;
        for (int j = 0; j < steps; ++j)
        {
            if (pattern[j] != '1')
                continue;
            auto* hit = new juce::DynamicObject();
            hit->setProperty ("step", j);
            // Only a step past the row's last part gets 1.0; a blank part, as in "0.8,,0.5", reads
            // as 0.
            hit->setProperty ("velocity", j < rowVelocities.size() ? rowVelocities[j].getDoubleValue() : 1.0);
            hit->setProperty ("pan", j < rowPans.size() ? rowPans[j].getDoubleValue() : 0.0);
            hits.add (juce::var (hit));
        }
        auto* row = new juce::DynamicObject();
        const auto kitName = readJsonString (kitRow, "name", {});
        row->setProperty ("name", kitName.isNotEmpty() ? kitName : "Row " + juce::String (i + 1));
        row->setProperty ("midiNote", readJsonInt (kitRow, "midiNote", -1));
        row->setProperty ("steps", pattern);
        row->setProperty ("hitCount", hits.size());
        row->setProperty ("hits", hits);
        totalHits += hits.size();
        rows.add (juce::var (row));
    }
    a.beatsRows = rows;
    a.detail = juce::String (clip.lengthBeats, 1) + " beats, " + juce::String (steps) + " steps, "
               + juce::String (totalHits) + " hits, kit: "
               + (a.beatsKitName.isNotEmpty() ? a.beatsKitName : juce::String ("Unknown kit"));
    return a;
}
} // namespace Virodad
