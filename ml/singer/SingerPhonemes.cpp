/*
 * Builds the phoneme plan in passes: notes that start together are reduced to one, overlaps are
 * trimmed, words are aligned to notes, and each note then gets its phonemes and timings before
 * touching notes are gathered into phrases. Notes must be resolved from first to last, because a
 * held note takes its vowel from the resolved note before it. The dictionary the alignment uses
 * comes from a process-wide cache behind a mutex, unless the caller passes its own. The remaining
 * helpers work on their arguments alone.
 */
#include "ml/singer/SingerPhonemes.h"

#include "ml/singer/SingerVoiceBank.h"

#include "instruments/SpeechText.h"

#include "resources/BinaryData.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <unordered_map>

namespace Virodad
{
namespace
{
// Tolerance in beats, used alike to decide that notes start together, that they overlap and that
// they touch. Changing it moves chord reduction and phrase breaks together.
constexpr double sameStart = 0.0001;
// Floor for a note cut short by the next one.
constexpr double minimumLength = 0.001;

bool isArpabetVowel (const std::string& s)
{
    static const std::set<std::string> vowels{"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                              "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
    return vowels.count (s) != 0;
}

// Symbols must be upper case and carry no stress digit to match. Anything outside the table
// converts to an empty string and is dropped from the singer's list.
bool isArpabetSymbol (const std::string& s)
{
    static const std::set<std::string> symbols{"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                               "DX", "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH",
                                               "K",  "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",
                                               "SH", "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};
    return symbols.count (s) != 0;
}

// The mutex guards the other three fields. The key is the voice root path the dictionary was
// loaded for. The dictionary pointer starts at an empty dictionary, not null, so the cache check
// can dereference it at once.
struct DictionaryCache
{
    std::mutex mutex;
    juce::String key;
    SharedSingerDictionary dictionary = std::make_shared<SingerDictionary>();
    std::function<juce::File()> locator;
};

DictionaryCache& dictionaryCache()
{
    static DictionaryCache cache;
    return cache;
}

juce::File defaultResourcesFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Resources");
}
} // namespace

// A new locator takes effect at the next argument-less load. The cached dictionary is not dropped,
// since it is keyed by voice root: a locator that leads to the same root still gets it.
void setSingerResourcesLocator (std::function<juce::File()> locator)
{
    auto& cache = dictionaryCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    cache.locator = std::move (locator);
}

SharedSingerDictionary loadSingerDictionary()
{
    // The locator is copied under the lock and called after it is released. The overload called
    // below takes the same non-recursive mutex, so holding it here would deadlock.
    std::function<juce::File()> locator;
    {
        auto& cache = dictionaryCache();
        const std::lock_guard<std::mutex> lock (cache.mutex);
        locator = cache.locator;
    }
    return loadSingerDictionary (locator ? locator() : defaultResourcesFolder());
}

SharedSingerDictionary loadSingerDictionary (const juce::File& resourcesFolder)
{
    // The bank is located and checked outside the lock.
    const auto root = findSingerVoiceRoot (resourcesFolder);
    auto probe = probeSingerVoice (root);
    probe.resourcesDirectory = resourcesFolder.getFullPathName();
    if (! resourcesFolder.isDirectory())
    {
        probe.available = false;
        probe.status = "Singer unavailable: Resources directory not found.";
    }
    const auto voiceRoot = juce::File (probe.voiceRoot);
    const bool rootExists = voiceRoot.isDirectory();

    auto& cache = dictionaryCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    // An empty dictionary is reused only while the root folder is missing. Once the folder exists,
    // each call reads the files again until some words are found.
    if (cache.key == probe.voiceRoot && (! cache.dictionary->empty() || ! rootExists))
        return cache.dictionary;

    // The lock stays held while the files are parsed, so a second caller waits and then finds the
    // result instead of parsing the same files again.
    cache.key = probe.voiceRoot;
    SingerDictionary d;
    if (rootExists)
    {
        d = parseSingerDictionaryLines (voiceRoot.getChildFile ("dsdur").getChildFile ("dsdict-en.yaml"));
        if (d.empty())
            d = parseSingerDictionaryLines (voiceRoot.getChildFile ("dspitch").getChildFile ("dsdict-en.yaml"));
    }
    // A bank with 40 words, or with none, is topped up here; one with 100 or more is used as it
    // is. The first fallback file that exists is the only one read, even if it yields no words.
    if (d.size() < 100)
    {
        const auto ai = juce::File (probe.resourcesDirectory).getChildFile ("ai_singer");
        for (const auto& f : {ai.getChildFile ("dsdict-en.yaml"),
                              ai.getChildFile ("english").getChildFile ("TIGER_voice").getChildFile ("dsdur").getChildFile ("dsdict-en.yaml")})
        {
            if (! f.existsAsFile())
                continue;
            for (auto& [grapheme, phonemes] : parseSingerDictionaryLines (f))
                d.emplace (grapheme, std::move (phonemes)); // keeps the bank's own words
            break;
        }
    }
    // A new object replaces the old one instead of changing it, so callers still holding the
    // earlier pointer keep reading an unchanged dictionary.
    cache.dictionary = std::make_shared<const SingerDictionary> (std::move (d));
    return cache.dictionary;
}

juce::String arpabetToSingerPhoneme (const Phoneme& phoneme)
{
    // Only the unstressed AH becomes "ax"; with stress 1 it goes on to the plain lower-case form,
    // "ah".
    if (phoneme.symbol == "AH" && phoneme.stress == 0)
        return "ax";
    if (! isArpabetSymbol (phoneme.symbol))
        return {};
    return juce::String (phoneme.symbol).toLowerCase();
}

// Merges T R, D R, T S and D Z into single singer phonemes, so the result can be shorter than the
// input and the indices don't correspond. For example S T R IY T S becomes "s", "tr", "iy", "ts".
std::vector<std::string> arpabetToSingerPhonemes (const std::vector<Phoneme>& phonemes)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < phonemes.size(); ++i)
    {
        const auto& s = phonemes[i].symbol;
        const auto* next = i + 1 < phonemes.size() ? &phonemes[i + 1].symbol : nullptr;
        if (next != nullptr)
        {
            const char* pair = nullptr;
            if ((s == "T" || s == "D") && *next == "R")
                pair = s == "T" ? "tr" : "dr";
            else if (s == "T" && *next == "S")
                pair = "ts";
            else if (s == "D" && *next == "Z")
                pair = "dz";
            if (pair != nullptr)
            {
                out.emplace_back (pair);
                // The second symbol of the pair is used up here; without this step it would be
                // sung again on its own.
                ++i;
                continue;
            }
        }
        const auto one = arpabetToSingerPhoneme (phonemes[i]);
        if (one.isNotEmpty())
            out.push_back (one.toStdString());
    }
    return out;
}

// Gives at most one phoneme, copied with its stress, so a held unstressed AH still becomes "ax". A
// list without a vowel gives its last phoneme, and only an empty list gives nothing.
std::vector<Phoneme> lastArpabetVowel (const std::vector<Phoneme>& phonemes)
{
    if (phonemes.empty())
        return {};
    for (auto it = phonemes.rbegin(); it != phonemes.rend(); ++it)
        if (isArpabetVowel (it->symbol))
            return {*it};
    return {phonemes.back()};
}

std::vector<std::string> lastSingerVowel (const std::vector<std::string>& phonemes)
{
    if (phonemes.empty())
        return {};
    for (auto it = phonemes.rbegin(); it != phonemes.rend(); ++it)
        if (isSingerVowel (*it))
            return {*it};
    return {phonemes.back()};
}

// Decides what a note sings. A held note takes the last vowel of the previous note, from its
// ARPABET if there is any and otherwise from its singer phonemes. Since the previous note's
// resolved lists are passed in, a vowel carries through a chain: S T AA R held over two more notes
// gives AA, then AA again.
ResolvedNotePhonemes resolveNotePhonemes (const SingerNote& note, const std::vector<Phoneme>& previousArpabet,
                                          const std::vector<std::string>& previousSinger)
{
    ResolvedNotePhonemes r;
    bool ordinary = true;
    if (note.extendsPrevious)
    {
        if (! previousArpabet.empty())
        {
            r.arpabet = lastArpabetVowel (previousArpabet);
            ordinary = false;
        }
        else if (! previousSinger.empty())
        {
            r.singerPhonemes = lastSingerVowel (previousSinger);
            ordinary = false;
        }
    }
    // Also reached by a held note with nothing before it, such as the first note, which then sings
    // its own word.
    if (ordinary)
    {
        // Singer phonemes given for the word win over its ARPABET. The ARPABET result then stays
        // empty, so a following held note takes its vowel from the singer phonemes.
        if (! note.wordSingerPhonemes.empty())
            r.singerPhonemes = note.wordSingerPhonemes;
        else if (! note.wordArpabet.empty())
            r.arpabet = note.wordArpabet;
        else
            for (const auto& group : textToArpabetGroups (note.word))
                r.arpabet.insert (r.arpabet.end(), group.begin(), group.end());
    }
    if (r.singerPhonemes.empty() && ! r.arpabet.empty())
        r.singerPhonemes = arpabetToSingerPhonemes (r.arpabet);
    // From here on each step runs only if the one before gave nothing: the previous note's singer
    // vowel, then its ARPABET vowel, then "aa". The last keeps the promise that the list is never
    // empty.
    if (r.singerPhonemes.empty())
        r.singerPhonemes = lastSingerVowel (previousSinger);
    if (r.singerPhonemes.empty())
        r.singerPhonemes = arpabetToSingerPhonemes (lastArpabetVowel (previousArpabet));
    if (r.singerPhonemes.empty())
        r.singerPhonemes = {"aa"};
    return r;
}

std::vector<SingerPhonemeTiming> timeNotePhonemes (const SingerNote& note)
{
    std::vector<SingerPhonemeTiming> timings;
    const auto& p = note.singerPhonemes;
    if (p.empty())
        return timings;
    // The weights are shares of the note, not durations. One consonant and one vowel add up to
    // 0.10, so on a one-beat note the consonant lasts 0.3 beats and the vowel 0.7.
    const auto vowelWeight = (double) 0.07f;
    const auto consonantWeight = (double) 0.03f;
    double total = 0.0;
    for (const auto& s : p)
        total += isSingerVowel (s) ? vowelWeight : consonantWeight;

    const auto length = note.length;
    // Guards the division: a note without length has no meaningful fractions, so its phonemes
    // start at 0 and end at 1.
    const auto fraction = [length] (double t) {
        return length <= 0.0 ? 0.0f : (float) std::clamp (t / length, 0.0, 1.0);
    };
    double t = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        SingerPhonemeTiming timing;
        timing.noteIndex = note.noteIndex;
        timing.noteOrder = note.order;
        timing.phonemeIndex = (int32_t) i;
        timing.phoneme = p[i];
        timing.isVowel = isSingerVowel (p[i]);
        const auto w = timing.isVowel ? vowelWeight : consonantWeight;
        // The last phoneme takes whatever is left, so rounding in the earlier shares can't leave a
        // gap at the note's end.
        auto d = i + 1 == p.size() ? length - t : length * w / total;
        d = std::max (d, 0.0);
        timing.start = note.start + t;
        timing.duration = d;
        timing.startFraction = fraction (t);
        t += d;
        timing.endFraction = length <= 0.0 ? 1.0f : fraction (t);
        timings.push_back (std::move (timing));
    }
    // Pins the outer edges to exactly 0 and 1. There is at least one timing here, because an empty
    // phoneme list has already returned.
    timings.front().startFraction = 0.0f;
    auto& last = timings.back();
    last.endFraction = 1.0f;
    last.duration = std::max (0.0, length - (last.start - note.start));
    return timings;
}

// Covers the notes from first up to but not including end; an empty or out-of-range span adds
// nothing. Notes and timings are copied, so the notes must be complete before this call, as later
// changes to the plan's notes won't reach the phrase.
void appendSingerPhrase (SingerPhonemePlan& plan, int first, int end)
{
    if (first < 0 || end <= first || end > (int) plan.notes.size())
        return;
    SingerPhrase phrase;
    phrase.index = (int32_t) plan.phrases.size();
    phrase.firstNote = first;
    phrase.endNote = end;
    phrase.start = plan.notes[(size_t) first].start;
    const auto& last = plan.notes[(size_t) end - 1];
    phrase.end = last.start + last.length;
    for (int i = first; i < end; ++i)
    {
        const auto& n = plan.notes[(size_t) i];
        phrase.notes.push_back (n);
        phrase.timings.insert (phrase.timings.end(), n.timings.begin(), n.timings.end());
    }
    plan.phrases.push_back (std::move (phrase));
}

// Only tests and the benchmark call it: the piano roll shows no phoneme preview yet.
SingerPhonemePlan singerLyricsToPhonemes (const std::vector<SingerNoteRef>& input, const juce::String& lyrics,
                                          const juce::String& phonemeOverrides,
                                          const std::optional<std::vector<LyricRange>>& lyricGroups,
                                          SharedSingerDictionary dictionary)
{
    SingerPhonemePlan plan;
    if (input.empty())
        return plan;
    if (dictionary == nullptr)
        dictionary = loadSingerDictionary();

    auto sorted = input;
    // Starts within the tolerance compare as equal and fall back to pitch, lowest first. The next
    // loop relies on this, since it keeps the last note of each group; the stable sort makes the
    // later input win between equal pitches.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const SingerNoteRef& a, const SingerNoteRef& b) {
        if (a.start < b.start - sameStart)
            return true;
        if (b.start < a.start - sameStart)
            return false;
        return a.pitch < b.pitch;
    });

    std::vector<SingerNoteRef> kept;
    kept.reserve (sorted.size());
    for (const auto& n : sorted)
    {
        // Of notes that start together only the last, the highest, is sung.
        if (! kept.empty() && std::abs (n.start - kept.back().start) <= sameStart)
            kept.back() = n;
        else
            kept.push_back (n);
    }
    // Shortens a note that runs into the next: start 0 and length 2 before a note at 1.5 becomes
    // length 1.5. It then ends where the next begins, so both stay in one phrase. Gaps are left as
    // they are.
    for (size_t i = 1; i < kept.size(); ++i)
    {
        auto& previous = kept[i - 1];
        if (previous.start + previous.length > kept[i].start + sameStart)
            previous.length = std::max (minimumLength, kept[i].start - previous.start);
    }

    const auto count = (int) kept.size();
    // Groups that are present but empty count as not given.
    if (lyricGroups && ! lyricGroups->empty())
        plan.words = alignLyricsWithRanges (*lyricGroups, lyrics, count, dictionary.get());
    else
        plan.words = alignLyricsToNotes (lyrics, count, dictionary.get());
    if (phonemeOverrides.trim().isNotEmpty())
        applyPhonemeOverrides (plan.words, phonemeOverrides);
    // The loop below indexes the words by note, so there must be exactly one entry for each, blank
    // where the lyrics ran out.
    plan.words.resize ((size_t) count);

    plan.notes.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto& ref = kept[(size_t) i];
        const auto& w = plan.words[(size_t) i];
        SingerNote note;
        note.noteIndex = ref.noteIndex;
        note.pitch = ref.pitch;
        note.start = ref.start;
        note.length = ref.length;
        note.order = i;
        note.word = w.text;
        note.display = w.label;
        note.wordIndex = w.wordIndex;
        note.extendsPrevious = w.isContinuation;
        note.wordArpabet = w.phonemes;
        note.wordSingerPhonemes = w.singerSymbols;
        // Empty lists for the first note, which has no predecessor to refer to.
        static const std::vector<Phoneme> noArpabet;
        static const std::vector<std::string> noSinger;
        const auto* previous = i > 0 ? &plan.notes.back() : nullptr;
        auto resolved = resolveNotePhonemes (note, previous ? previous->arpabet : noArpabet,
                                             previous ? previous->singerPhonemes : noSinger);
        note.arpabet = std::move (resolved.arpabet);
        note.singerPhonemes = std::move (resolved.singerPhonemes);
        note.timings = timeNotePhonemes (note);
        plan.notes.push_back (std::move (note));
    }

    // A phrase ends wherever a note doesn't start at its predecessor's end. Notes of length 1 at
    // 0, 1 and 2.5 give two phrases: the first two notes, then the third.
    int first = 0;
    for (int i = 1; i < count; ++i)
    {
        const auto& previous = plan.notes[(size_t) i - 1];
        if (std::abs (plan.notes[(size_t) i].start - (previous.start + previous.length)) > sameStart)
        {
            appendSingerPhrase (plan, first, i);
            first = i;
        }
    }
    // The loop closes a phrase only when a later one begins, so the last is added here.
    appendSingerPhrase (plan, first, count);
    return plan;
}

juce::String checkCmuDictResource()
{
    // Either resource is enough; one that is found but holds no bytes counts as missing.
    for (const auto* name : {"cmudict_bin", "cmudict0_7b_txt"})
    {
        int size = 0;
        if (BinaryData::getBinaryResource (name, size) != nullptr && size > 0)
            return {};
    }
    return "Robot voice unavailable: the embedded CMUdict resource is missing from this build.";
}
} // namespace Virodad
