#pragma once

#include "instruments/LyricSyllables.h"
#include "instruments/SingerDictionary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The singer's phoneme plan: piano-roll lyrics and notes to sung notes with
// their singer phonemes, each phoneme's timing inside its note, and phrases
// of touching notes. Times are beats. Free functions; any thread.
namespace Virodad
{
using SharedSingerDictionary = std::shared_ptr<const SingerDictionary>;

struct SingerNoteRef
{
    int32_t noteIndex = 0;
    int32_t pitch = 60;
    double start = 0.0;
    double length = 1.0;
};

struct SingerPhonemeTiming
{
    int32_t noteIndex = 0, noteOrder = 0, phonemeIndex = 0;
    juce::String phoneme;
    double start = 0.0, duration = 0.0;
    float startFraction = 0.0f, endFraction = 1.0f;
    bool isVowel = false;
};

struct SingerNote
{
    int32_t noteIndex = 0, pitch = 60;
    double start = 0.0, length = 1.0;
    int32_t order = 0;
    juce::String word, display;
    int32_t wordIndex = 0;
    bool extendsPrevious = false;
    std::vector<Phoneme> wordArpabet;
    std::vector<std::string> wordSingerPhonemes;
    std::vector<Phoneme> arpabet;
    std::vector<std::string> singerPhonemes;
    std::vector<SingerPhonemeTiming> timings;
};

struct SingerPhrase
{
    int32_t index = 0, firstNote = 0, endNote = 0;
    double start = 0.0, end = 0.0;
    std::vector<SingerNote> notes;
    std::vector<SingerPhonemeTiming> timings;
};

struct SingerPhonemePlan
{
    std::vector<NoteLyric> words;
    std::vector<SingerNote> notes;
    std::vector<SingerPhrase> phrases;
};

SingerPhonemePlan singerLyricsToPhonemes (const std::vector<SingerNoteRef>& notes, const juce::String& lyrics,
                                          const juce::String& phonemeOverrides,
                                          const std::optional<std::vector<LyricRange>>& lyricGroups = std::nullopt,
                                          SharedSingerDictionary dictionary = nullptr);

// The voice bank's dictionary, cached per voice root; topped up from the
// resources folder's when the bank's holds fewer than 100 words. The
// argument-less form looks in the folder the resources locator names.
SharedSingerDictionary loadSingerDictionary (const juce::File& resourcesFolder);
SharedSingerDictionary loadSingerDictionary();
// The shell names its resources folder here once it knows it; until then the
// "Resources" folder beside the program is used.
void setSingerResourcesLocator (std::function<juce::File()> locator);

SingerDictionary parseSingerDictionaryLines (const juce::File& file);
// The same over a file's text: lines "- {grapheme: "word", phonemes: [a, b]}".
SingerDictionary parseSingerDictionaryText (const juce::String& text);
// Dictionary phonemes the singer spells differently ("ing" is "ih", "ng").
const std::unordered_map<std::string, std::vector<std::string>>& singerPhonemeAliases();

juce::String arpabetToSingerPhoneme (const Phoneme& phoneme);
std::vector<std::string> arpabetToSingerPhonemes (const std::vector<Phoneme>& phonemes);
std::vector<Phoneme> lastArpabetVowel (const std::vector<Phoneme>& phonemes);
std::vector<std::string> lastSingerVowel (const std::vector<std::string>& phonemes);

struct ResolvedNotePhonemes
{
    std::vector<Phoneme> arpabet;
    std::vector<std::string> singerPhonemes; // never empty
};
ResolvedNotePhonemes resolveNotePhonemes (const SingerNote& note, const std::vector<Phoneme>& previousArpabet,
                                          const std::vector<std::string>& previousSinger);
std::vector<SingerPhonemeTiming> timeNotePhonemes (const SingerNote& note);
void appendSingerPhrase (SingerPhonemePlan& plan, int first, int end);

// Empty, or the message the singer status shows when the embedded
// pronouncing dictionary is missing from the build.
juce::String checkCmuDictResource();
} // namespace Virodad
