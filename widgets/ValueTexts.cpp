/*
 * Converts tempo, pitch, sample-rate and note-value codes to display text, and reads typed sample
 * rates back. The functions keep no changing state. syncDivisionItemIds() sets the order of the
 * selector's items and syncDivisionName() their texts, so a new id needs an entry in both.
 */
#include "widgets/ValueTexts.h"

#include "widgets/ThemedComboBox.h"

#include <cmath>

namespace Virodad
{
namespace
{
const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
} // namespace

juce::String formatBpmText (double bpm)
{
    auto text = juce::String (juce::jlimit (30.0, 240.0, bpm), 2);
    // 98.50 becomes 98.5, and 120.00 becomes 120. Once the point is gone the loop ends, which
    // keeps 120 from shrinking to 12.
    while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);
    return text;
}

juce::String noteNameOnly (int noteNumber)
{
    // The remainder of a negative number is negative in C++, so 12 is added: -1 gives 11, which is
    // B.
    return noteNames[((noteNumber % 12) + 12) % 12];
}

juce::String noteNameWithOctave (int noteNumber)
{
    if (noteNumber < 0 || noteNumber > 127)
        return "--";
    // Note 60 gives 5 plus the offset, so an offset of -1 makes it C4.
    return noteNameOnly (noteNumber) + juce::String (noteNumber / 12 + NoteNaming::getOctaveOffset());
}

juce::String formatSampleRateText (double hz)
{
    if (hz >= 48000.0)
        return "Full";
    // One decimal loses detail: 47990 shows as 48.0k, which parses back to 48000.
    if (hz >= 10000.0)
        return juce::String (hz / 1000.0, 1) + "k";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

double parseSampleRateText (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    double value = 0.0;
    if (t == "full" || t == "native")
        value = 48000.0;
    else if (t.containsChar ('k'))
        value = t.upToFirstOccurrenceOf ("k", false, false).trim().getDoubleValue() * 1000.0;
    else
        value = t.getDoubleValue();
    return juce::jlimit (1000.0, 48000.0, value);
}

const std::vector<int>& syncDivisionItemIds()
{
    static const std::vector<int> ids{-4, -3, -2, -1, 1, 2, 4, 8, 16, 32, 64, 128};
    return ids;
}

juce::String syncDivisionName (int id)
{
    switch (id)
    {
    case -4: return "64 bar";
    case -3: return "32 bar";
    case -2: return "16 bar";
    case -1: return "8 bar";
    case 1: return "4 bar";
    case 2: return "2 bar";
    // Still named although the selector's list leaves it out.
    case 3: return "1/1";
    case 4: return "1 bar";
    case 8: return "1/2";
    case 16: return "1/4";
    case 32: return "1/8";
    case 64: return "1/16";
    case 128: return "1/32";
    default: return "?";
    }
}

void populateSyncDivisionCombo (ThemedControls::MappedComboBox& box, int selectedId, int defaultId)
{
    box.clear (juce::dontSendNotification);
    for (const int id : syncDivisionItemIds())
        box.addItem (syncDivisionName (id), id);
    // The list has no item 3, so selecting it unmapped would match nothing.
    box.setSelectedId (selectedId == 3 ? 4 : selectedId, juce::dontSendNotification);
    box.defaultItemId = defaultId == 3 ? 4 : defaultId;
    // A tooltip the caller has already set survives a refill.
    if (box.getTooltip().isEmpty())
        box.setTooltip (juce::translate ("The note value one cycle lasts while Sync is on."));
}

} // namespace Virodad
