/*
 * Holds the chord and scale vocabulary and converts between chord events, note sets and text. Two
 * static tables are the base: lookups by id find a row, and naming, parsing, voicing and
 * recognition work from its symbol or intervals. Pitches are reduced to classes 0..11 before they
 * are compared, so octaves play no part until chordVoicing builds notes again. Unknown ids fall
 * back to the first interval set when notes are needed, while the symbol and scale name show the
 * id itself.
 */
#include "store/HarmonyTables.h"

#include "Common/ProjectScales.h"
#include "Common/StrictUtf8.h"

#include <algorithm>
#include <cstring>

namespace Virodad::Harmony
{
namespace
{
const char* const sharpNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const flatNames[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
const char* const numerals[] = {"I", "II", "III", "IV", "V", "VI", "VII"};

std::vector<int> sortedDistinctPitchClasses (const std::vector<int>& values)
{
    std::vector<int> set;
    for (auto v : values)
    {
        auto pc = normalizePitchClass (v);
        if (std::find (set.begin(), set.end(), pc) == set.end())
            set.push_back (pc);
    }
    std::sort (set.begin(), set.end());
    return set;
}

// A note name: a letter A..G with one optional accidental; the length read, 0 when none.
int readNoteName (const juce::String& text, int from, int& pitchClass)
{
    // Indexed by the letter's distance from 'A', so C, at index 2, gives 0.
    static const int letterClasses[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (from >= text.length())
        return 0;
    auto c = text[from];
    if (c < 'A' || c > 'G')
        return 0;
    pitchClass = letterClasses[c - 'A'];
    if (from + 1 < text.length())
    {
        if (text[from + 1] == '#')
        {
            // Wrapping keeps the result in 0..11: B# gives 0, and Cb below gives 11.
            pitchClass = normalizePitchClass (pitchClass + 1);
            return 2;
        }
        if (text[from + 1] == 'b')
        {
            pitchClass = normalizePitchClass (pitchClass - 1);
            return 2;
        }
    }
    return 1;
}
} // namespace

// The row order matters: the first row is the fallback of chordIntervals, and parseChordName and
// matchChordQuality return the first row that fits. Intervals are semitones above the root and may
// pass the octave, as the 14 of a ninth does.
const std::vector<ChordType>& chordTypes()
{
    static const std::vector<ChordType> table{
        {"maj", "Major", "", "", "Triads", {0, 4, 7}, false},
        {"min", "Minor", "m", "", "Triads", {0, 3, 7}, true},
        {"dim", "Diminished", "dim", "o", "Triads", {0, 3, 6}, true},
        {"aug", "Augmented", "aug", "+", "Triads", {0, 4, 8}, false},
        {"5", "Power (no 3rd)", "5", "5", "Triads", {0, 7}, false},
        {"sus2", "Sus2", "sus2", "sus2", "Suspended", {0, 2, 7}, false},
        {"sus4", "Sus4", "sus4", "sus4", "Suspended", {0, 5, 7}, false},
        {"maj7", "Major 7", "maj7", "maj7", "Sevenths", {0, 4, 7, 11}, false},
        {"min7", "Minor 7", "m7", "7", "Sevenths", {0, 3, 7, 10}, true},
        {"7", "Dominant 7", "7", "7", "Sevenths", {0, 4, 7, 10}, false},
        {"dim7", "Diminished 7", "dim7", "o7", "Sevenths", {0, 3, 6, 9}, true},
        {"m7b5", "Half-diminished 7", "m7b5", "7b5", "Sevenths", {0, 3, 6, 10}, true},
        {"minmaj7", "Minor-major 7", "m(maj7)", "(maj7)", "Sevenths", {0, 3, 7, 11}, true},
        {"9", "Dominant 9", "9", "9", "Ninths", {0, 4, 7, 10, 14}, false},
        {"maj9", "Major 9", "maj9", "maj9", "Ninths", {0, 4, 7, 11, 14}, false},
        {"min9", "Minor 9", "m9", "9", "Ninths", {0, 3, 7, 10, 14}, true},
        {"add9", "Add 9", "add9", "add9", "Added-tone", {0, 4, 7, 14}, false},
        {"madd9", "Minor add 9", "m(add9)", "add9", "Added-tone", {0, 3, 7, 14}, true},
        {"6", "6", "6", "6", "Added-tone", {0, 4, 7, 9}, false},
        {"min6", "Minor 6", "m6", "6", "Added-tone", {0, 3, 7, 9}, true},
    };
    return table;
}

const std::vector<ScaleType>& scaleTypes()
{
    // The last column is an index into projectScaleIntervalSets, so it must follow that list's
    // order, not the order of these rows.
    static const std::vector<ScaleType> table{
        {"major", "Major", 0},
        {"minor", "Natural Minor", 1},
        {"harmonic-minor", "Harmonic Minor", 2},
        {"melodic-minor", "Melodic Minor", 3},
        {"dorian", "Dorian", 7},
        {"phrygian", "Phrygian", 8},
        {"lydian", "Lydian", 9},
        {"mixolydian", "Mixolydian", 10},
        {"locrian", "Locrian", 11},
        {"major-pentatonic", "Major Pentatonic", 4},
        {"minor-pentatonic", "Minor Pentatonic", 5},
        {"blues", "Blues", 6},
        {"chromatic", "Chromatic", 12},
    };
    return table;
}

const ChordType* findChordType (const juce::String& id)
{
    // The table is static and never changes, so the returned row pointer stays valid; null means
    // an unknown id.
    for (const auto& row : chordTypes())
        if (row.id == id)
            return &row;
    return nullptr;
}

const ScaleType* findScaleType (const juce::String& id)
{
    for (const auto& row : scaleTypes())
        if (row.id == id)
            return &row;
    return nullptr;
}

const std::vector<int>& chordIntervals (const juce::String& qualityId)
{
    if (auto* row = findChordType (qualityId))
        return row->intervals;
    // An unknown quality sounds as the major triad, so callers always get a non-empty set.
    return chordTypes().front().intervals;
}

const std::vector<int>& scaleIntervals (const juce::String& scaleId)
{
    const auto& sets = projectScaleIntervalSets();
    // An unknown id or an index outside the list gives the first set, which therefore has to
    // exist.
    if (auto* row = findScaleType (scaleId))
        if (row->intervalSetIndex >= 0 && row->intervalSetIndex < (int)sets.size())
            return sets[(size_t)row->intervalSetIndex];
    return sets.front();
}

int normalizePitchClass (int value) noexcept
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 11.
    return ((value % 12) + 12) % 12;
}

juce::String pitchClassName (int pitchClass, bool preferFlats)
{
    auto pc = normalizePitchClass (pitchClass);
    return preferFlats ? flatNames[pc] : sharpNames[pc];
}

// Keeps chord order with the root first, unsorted: maj9 on D (2) gives 2, 6, 9, 1, 4.
std::vector<int> chordPitchClasses (const HarmonyChordEvent& chord)
{
    std::vector<int> result;
    for (auto interval : chordIntervals (chord.qualityId))
    {
        auto pc = normalizePitchClass (interval + chord.root);
        if (std::find (result.begin(), result.end(), pc) == result.end())
            result.push_back (pc);
    }
    return result;
}

int chordBassPitchClass (const HarmonyChordEvent& chord)
{
    // An explicit bass goes before the inversion; a value outside 0..11 counts as none.
    if (chord.bass >= 0 && chord.bass < 12)
        return chord.bass;
    if (chord.inversion <= 0)
        return normalizePitchClass (chord.root);
    const auto& intervals = chordIntervals (chord.qualityId);
    // An inversion beyond the last chord tone stops there: C major with inversion 5 uses index 2
    // and gives G.
    auto at = std::min ((size_t)chord.inversion, intervals.size() - 1);
    return normalizePitchClass (intervals[at] + chord.root);
}

juce::String chordSymbol (const HarmonyChordEvent& chord, bool preferFlats)
{
    auto text = pitchClassName (chord.root, preferFlats);
    auto* row = findChordType (chord.qualityId);
    text << (row != nullptr ? row->symbol : chord.qualityId);
    // The resolved bass is used, so an inversion shows as well: C major with inversion 1 reads
    // "C/E".
    auto bass = chordBassPitchClass (chord);
    if (bass != normalizePitchClass (chord.root))
        text << "/" << pitchClassName (bass, preferFlats);
    return text;
}

juce::String chordLabelText (int root, const juce::String& qualityId, int bass)
{
    if (qualityId.isEmpty())
        return pitchClassName (root, false);
    HarmonyChordEvent chord;
    chord.root = normalizePitchClass (root);
    chord.qualityId = qualityId;
    chord.inversion = 0;
    // A bass equal to the root is stored as none. Root 0 with "min7" and bass 15 becomes bass 3
    // and reads "Cm7/D#".
    chord.bass = (bass >= 0 && bass % 12 != chord.root) ? bass % 12 : -1;
    return chordSymbol (chord, false);
}

juce::String scaleDisplayName (const HarmonyScaleEvent& scale, bool preferFlats)
{
    auto* row = findScaleType (scale.scaleId);
    return pitchClassName (scale.root, preferFlats) + " " + (row != nullptr ? row->name : scale.scaleId);
}

juce::String romanNumeral (const HarmonyChordEvent& chord, const HarmonyScaleEvent& scale)
{
    auto* scaleRow = findScaleType (scale.scaleId);
    auto* chordRow = findChordType (chord.qualityId);
    if (scaleRow == nullptr || chordRow == nullptr)
        return {};
    const auto& set = scaleIntervals (scale.scaleId);
    // There are seven numerals, one for each scale degree, so pentatonic, blues or chromatic
    // scales get no numeral.
    if (set.size() != 7)
        return {};

    auto degree = normalizePitchClass (chord.root - scale.root);
    auto position = [&set] (int value) {
        auto it = std::find (set.begin(), set.end(), value);
        return it == set.end() ? -1 : (int)(it - set.begin());
    };
    juce::String prefix;
    auto at = position (degree);
    // A root outside the scale is named from a neighbouring degree, the one above first. Over the
    // set 0, 2, 4, 5, 7, 9, 11, degree 6 finds 7 at position 4 and becomes "bV", not "#IV". Adding
    // 11 steps one semitone down without going negative.
    if (at < 0 && (at = position ((degree + 1) % 12)) >= 0)
        prefix = "b";
    else if (at < 0 && (at = position ((degree + 11) % 12)) >= 0)
        prefix = "#";
    if (at < 0)
        return {};

    juce::String numeral (numerals[at]);
    if (chordRow->minorNumeral)
        numeral = numeral.toLowerCase();
    // Lower case already marks the minor third, which is why min7 has the suffix "7": on the
    // second degree it reads "ii7".
    return prefix + numeral + chordRow->numeralSuffix;
}

// The outputs are written only on success, and bass is -1 when the text has no slash. "Bb7/D"
// gives root 10, quality "7" and bass 2.
bool parseChordName (const juce::String& input, int& root, juce::String& qualityId, int& bass)
{
    // Malformed text from outside makes JUCE's string code read past its end.
    if (!isStrictUtf8 (input.toRawUTF8(), std::strlen (input.toRawUTF8())))
        return false;
    auto text = input.trim();
    int parsedRoot = 0;
    // An accidental binds to the letter before the quality is read, so "Cb5" is a power chord on
    // Cb.
    auto used = readNoteName (text, 0, parsedRoot);
    if (used == 0)
        return false;

    auto rest = text.substring (used);
    auto slash = rest.indexOfChar ('/');
    auto qualityText = slash < 0 ? rest : rest.substring (0, slash);
    int parsedBass = -1;
    if (slash >= 0)
    {
        auto bassText = rest.substring (slash + 1);
        auto bassUsed = readNoteName (bassText, 0, parsedBass);
        // The bass must be a note name and nothing more, so "C6/9" is refused.
        if (bassUsed == 0 || bassUsed != bassText.length())
            return false;
    }

    for (const auto& row : chordTypes())
    {
        // A bare note such as "C" leaves an empty quality, which matches the empty symbol of the
        // major row.
        if (row.symbol == qualityText || row.id == qualityText)
        {
            root = parsedRoot;
            qualityId = row.id;
            bass = parsedBass;
            return true;
        }
    }
    return false;
}

bool isPitchInScale (int pitch, const HarmonyScaleEvent& scale)
{
    const auto& set = scaleIntervals (scale.scaleId);
    return std::find (set.begin(), set.end(), normalizePitchClass (pitch - scale.root)) != set.end();
}

std::vector<int> chordVoicing (const HarmonyChordEvent& chord, int octaveBase)
{
    auto bass = chordBassPitchClass (chord);
    auto classes = chordPitchClasses (chord);
    auto it = std::find (classes.begin(), classes.end(), bass);
    // The bass is taken out so that it is not doubled; a bass outside the chord removes nothing.
    if (it != classes.end())
        classes.erase (it);

    // The limit of 104 keeps notes within the MIDI range: 104 + 11 for the bass and at most 11
    // above it make 126.
    std::vector<int> notes{juce::jlimit (0, 104, octaveBase) + bass};
    // Each tone lands less than an octave above the bass, in chord order. C/E with base 48 gives
    // 52, then 60 and 55.
    for (auto pc : classes)
        notes.push_back (notes.front() + (pc - bass + 12) % 12);
    return notes;
}

bool identifyChord (const std::vector<int>& pitches, int& root, juce::String& qualityId, int* bass)
{
    if (pitches.empty())
        return false;
    auto sorted = pitches;
    std::sort (sorted.begin(), sorted.end());

    std::vector<int> candidates;
    // Roots are tried from the lowest pitch up, which settles ambiguous sets: 57, 60, 64, 67 is A
    // min7, while 60, 64, 67, 69 is C with quality "6".
    for (auto p : sorted)
    {
        auto pc = normalizePitchClass (p);
        if (std::find (candidates.begin(), candidates.end(), pc) == candidates.end())
            candidates.push_back (pc);
    }

    std::vector<int> intervals (sorted.size());
    for (auto candidate : candidates)
    {
        for (size_t i = 0; i < sorted.size(); ++i)
            intervals[i] = normalizePitchClass (sorted[i] - candidate);
        auto quality = matchChordQuality (intervals);
        if (quality.isNotEmpty())
        {
            root = candidate;
            qualityId = quality;
            // The bass is the lowest pitch given, which need not be the root found.
            if (bass != nullptr)
                *bass = normalizePitchClass (sorted.front());
            return true;
        }
    }
    return false;
}

juce::String matchChordQuality (const std::vector<int>& intervals)
{
    auto set = sortedDistinctPitchClasses (intervals);
    // Intervals are relative to the supposed root, so a set without 0 cannot match.
    if (set.empty() || set.front() != 0)
        return {};
    for (const auto& row : chordTypes())
        if (sortedDistinctPitchClasses (row.intervals) == set)
            return row.id;
    return {};
}
} // namespace Virodad::Harmony
