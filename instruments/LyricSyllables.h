#pragma once

#include "PronouncingDictionary.h"
#include "instruments/SingerDictionary.h"

#include <juce_core/juce_core.h>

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

struct NoteLyric
{
    juce::String text;
    juce::String label;
    int wordIndex = 0;
    bool isContinuation = false;
    Pronunciation phonemes;
    std::vector<std::string> singerSymbols;
};

struct LyricRange
{
    int startNote = 0;
    int noteCount = 0;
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

std::vector<NoteLyric> alignLyricsToNotes (const juce::String& text, int noteCount, const SingerDictionary* table,
                                           PronouncingDictionary& dictionary = cmuDictionary());
std::vector<NoteLyric> alignLyricsWithRanges (const std::vector<LyricRange>& ranges, const juce::String& text,
                                              int noteCount, const SingerDictionary* table,
                                              PronouncingDictionary& dictionary = cmuDictionary());
std::vector<LyricWordSpan> lyricWordSpans (const juce::String& text, int noteCount, const SingerDictionary* table,
                                           PronouncingDictionary& dictionary = cmuDictionary());
void applyPhonemeOverrides (std::vector<NoteLyric>& notes, const juce::String& overrideText);
bool isSingerVowel (const std::string& symbol);

// Exposed for tests.
std::vector<std::vector<std::string>> groupSingerSymbols (const std::vector<std::string>& symbols, int wanted);
std::vector<PhonemeOverride> parsePhonemeOverrides (const juce::String& overrideText);
