#pragma once

#include "PronouncingDictionary.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The English text front end: normalising, tokenising, word to phonemes
// (dictionary, derived forms, contractions), letter-to-sound rules and
// syllables. Free functions, safe on any thread. The dictionary argument
// defaults to the process-wide one; tests pass their own.

struct TextToken
{
    enum Kind
    {
        Word = 0,
        Phonemes = 1,
        Space = 2,
        Punctuation = 3
    };

    Kind kind = Word;
    std::string text;
    Pronunciation phonemes;
};

std::string normalizeSpeechText (const juce::String& text);
std::vector<TextToken> tokenizeSpeechText (const std::string& text);
Pronunciation parsePhonemeList (const std::string& text);
Pronunciation parsePhonemeText (const juce::String& text);

Pronunciation wordToPhonemes (const std::string& word, PronouncingDictionary& dictionary = cmuDictionary());
Pronunciation letterToSound (const std::string& word);

std::vector<Pronunciation> textToSyllables (const juce::String& text,
                                            PronouncingDictionary& dictionary = cmuDictionary());
// One list per word, in order, from the dictionary and else the spelling rules.
std::vector<std::vector<Phoneme>> textToArpabetGroups (const juce::String& text,
                                                              PronouncingDictionary& dictionary = cmuDictionary());
juce::StringArray spellingSyllables (const juce::String& text);
juce::StringArray splitSpellingSyllables (const juce::String& word);

// True for the 15 ARPAbet vowel symbols (stress ignored).
bool isSpeechVowel (const std::string& symbol);
