#pragma once

#include "PronouncingDictionary.h"
#include "instruments/SingerDictionary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// Lyric lines cut into sung syllables and spread over the notes of a clip,
// the user's per-note phoneme overrides, and word spans for display. Free
// functions on their arguments; the dictionaries are only read.

struct LyricSyllable
{
    juce::String text;
    int wordIndex = 0;
    bool isHold = false;
    Pronunciation phonemes;
    std::vector<std::string> singerSymbols;
};

// What one note sings.
struct NoteLyric
{
    juce::String text;  // the text sung; for a held note the previous one
    juce::String label; // syllables of one word joined by "-", "_" when held
    int wordIndex = 0;
    bool isContinuation = false; // the note holds the previous vowel
    Pronunciation phonemes;
    std::vector<std::string> singerSymbols; // from the singer's word table
};

// Lyric text sung over a run of notes of a clip.
struct LyricRange
{
    int32_t startNote = 0; // negative counts as 0
    int32_t noteCount = 1; // zero or less counts as 1
    juce::String text;
};

struct LyricWordSpan
{
    int firstNote = 0;
    int noteCount = 0;
    juce::String text;
};

struct PhonemeOverride
{
    enum Kind
    {
        Keep = 0,
        Hold = 1,
        Arpabet = 2,
        SingerSymbols = 3,
        Separator = 4
    };

    Kind kind = Keep;
    Pronunciation phonemes;
    std::vector<std::string> singerSymbols;
};

// Exactly noteCount words (none for 0 or less).
std::vector<NoteLyric> alignLyricsToNotes (const juce::String& text, int noteCount, const SingerDictionary* table,
                                            PronouncingDictionary& dictionary = cmuDictionary());
// The whole text split over the notes, then each group's own text over its run.
std::vector<NoteLyric> alignLyricsWithRanges (const std::vector<LyricRange>& groups, const juce::String& text,
                                          int noteCount, const SingerDictionary* table,
                                          PronouncingDictionary& dictionary = cmuDictionary());
// Only tests call it so far: the word spans for a display that no view draws yet.
std::vector<LyricWordSpan> lyricWordSpans (const juce::String& text, int noteCount, const SingerDictionary* table,
                                           PronouncingDictionary& dictionary = cmuDictionary());
void applyPhonemeOverrides (std::vector<NoteLyric>& notes, const juce::String& overrideText);
bool isSingerVowel (const std::string& symbol);

// Exposed for tests.
std::vector<std::vector<std::string>> groupSingerSymbols (const std::vector<std::string>& symbols, int wanted);
std::vector<PhonemeOverride> parsePhonemeOverrides (const juce::String& overrideText);
