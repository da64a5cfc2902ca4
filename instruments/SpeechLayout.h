#pragma once

#include "FormantSpeech.h"

#include <juce_core/juce_core.h>

#include <vector>

// A phrase laid out into spoken syllables: each syllable's formant segments,
// its written text and where that text sits in the phrase. Pure; any thread.

struct SpeechSyllable
{
    juce::String text;
    std::vector<SpeechSegment> segments;
    int textStart = 0;
    int textLength = 0;
    int index = 0;
};

struct SpeechLayout
{
    juce::String text;
    std::vector<SpeechSyllable> syllables;
    std::vector<SpeechSegment> segments;
};

SpeechLayout buildSpeechLayout (const juce::String& text, float durationScale,
                                PronouncingDictionary& dictionary = cmuDictionary());
std::vector<std::vector<SpeechSegment>> splitSegmentsIntoSyllables (const std::vector<SpeechSegment>& segments);
void appendSpeechSyllables (SpeechLayout& layout, const juce::String& phrase, int& searchPosition,
                            const juce::String& wordText, juce::StringArray written,
                            const std::vector<std::vector<SpeechSegment>>& groups);
