/*
 * Lays a phrase out as a flat run of segments, pauses included, and as syllables holding copies of
 * their own segments. Each word or brace list becomes phonemes, then segments, which are grouped
 * into syllables and paired with pieces of the written word. One search position runs through all
 * tokens, so a repeated word is looked for after the previous match.
 */
#include "SpeechLayout.h"

#include "SpeechText.h"

namespace
{
SpeechSegment pause (float ms)
{
    SpeechSegment s;
    s.durationMs = ms;
    return s;
}

// A pause needs a positive duration and both formants at exactly zero, so a segment of zero length
// does not count as one.
bool isPause (const SpeechSegment& s)
{
    return s.durationMs > 0.0f && s.formant1Hz == 0.0f && s.formant2Hz == 0.0f;
}

// Writes the stress digit only when there is one: HH with -1 and AH with 0 give "HH AH0".
juce::String phonemeLabel (const Pronunciation& phonemes)
{
    juce::StringArray parts;
    for (const auto& p : phonemes)
        parts.add (juce::String (p.symbol) + (p.stress >= 0 ? juce::String (p.stress) : juce::String()));
    return parts.joinIntoString (" ");
}
} // namespace

// A new syllable starts at the consonant directly before a vowel, once the current one has a
// vowel. Vowel, N, T, vowel therefore splits between N and T. Pauses end a syllable and are left
// out of it.
std::vector<std::vector<SpeechSegment>> splitSegmentsIntoSyllables (const std::vector<SpeechSegment>& segments)
{
    std::vector<std::vector<SpeechSegment>> groups;
    std::vector<SpeechSegment> current;
    bool hasVowel = false;
    const auto emit = [&]
    {
        if (!current.empty())
            groups.push_back (std::move (current));
        current.clear();
        hasVowel = false;
    };
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        const auto& s = segments[i];
        if (isPause (s))
        {
            emit();
            continue;
        }
        if (s.vowel)
        {
            current.push_back (s);
            hasVowel = true;
            continue;
        }
        if (hasVowel && i + 1 < segments.size() && segments[i + 1].vowel)
            emit();
        current.push_back (s);
    }
    emit();
    // Input made only of pauses comes back as one group, so non-empty input never gives an empty
    // result.
    if (groups.empty() && !segments.empty())
        groups.push_back (segments);
    return groups;
}

void appendSpeechSyllables (SpeechLayout& layout, const juce::String& phrase, int& searchPosition,
                            const juce::String& wordText, juce::StringArray written,
                            const std::vector<std::vector<SpeechSegment>>& groups)
{
    if (groups.empty())
        return;
    if (written.isEmpty() && wordText.isNotEmpty())
        written.add (wordText);
    const auto groupCount = static_cast<int> (groups.size());
    // Surplus written pieces are joined from the end: "a", "b", "c" for two groups become "a",
    // "bc". With too few pieces, the later groups get empty text.
    while (written.size() > groupCount && written.size() >= 2)
    {
        written.set (written.size() - 2, written[written.size() - 2] + written[written.size() - 1]);
        written.remove (written.size() - 1);
    }
    for (int k = 0; k < groupCount; ++k)
    {
        SpeechSyllable syllable;
        syllable.text = k < written.size() ? written[k] : juce::String();
        syllable.segments = groups[static_cast<std::size_t> (k)];
        // A syllable with no text, or whose text is not found, keeps this start with length 0 and
        // leaves the search position alone.
        syllable.textStart = searchPosition;
        if (syllable.text.isNotEmpty())
            if (const auto at = phrase.indexOf (searchPosition, syllable.text); at >= 0)
            {
                syllable.textStart = at;
                syllable.textLength = syllable.text.length();
                searchPosition = at + syllable.textLength;
            }
        syllable.index = static_cast<int> (layout.syllables.size());
        layout.syllables.push_back (std::move (syllable));
    }
}

SpeechLayout buildSpeechLayout (const juce::String& text, float durationScale, PronouncingDictionary& dictionary)
{
    SpeechLayout layout;
    layout.text = text;
    int search = 0;
    for (const auto& token : tokenizeSpeechText (normalizeSpeechText (text)))
    {
        switch (token.kind)
        {
        case TextToken::Word:
        {
            auto phonemes = wordToPhonemes (token.text, dictionary);
            if (phonemes.empty())
                phonemes = letterToSound (token.text);
            const auto segments = phonemesToSegments (phonemes, durationScale);
            layout.segments.insert (layout.segments.end(), segments.begin(), segments.end());
            const auto word = juce::String::fromUTF8 (token.text.data(), static_cast<int> (token.text.size()));
            appendSpeechSyllables (layout, text, search, word, spellingSyllables (word),
                                   splitSegmentsIntoSyllables (segments));
            break;
        }
        case TextToken::Phonemes:
        {
            const auto segments = phonemesToSegments (token.phonemes, durationScale);
            layout.segments.insert (layout.segments.end(), segments.begin(), segments.end());
            const auto label = phonemeLabel (token.phonemes);
            // The whole label is one piece, so it goes to the first syllable and later ones have
            // no text.
            appendSpeechSyllables (layout, text, search, label, juce::StringArray (label),
                                   splitSegmentsIntoSyllables (segments));
            break;
        }
        case TextToken::Space:
            // Pauses are not scaled by durationScale, and each blank adds its own, so ". " gives
            // 100 + 50 ms.
            layout.segments.push_back (pause (50.0f));
            break;
        case TextToken::Punctuation:
            layout.segments.push_back (
                pause (token.text == "." || token.text == "!" || token.text == "?" ? 100.0f : 50.0f));
            break;
        }
    }
    // A phrase such as "..." has pauses but no syllables; one syllable then carries them all.
    if (layout.syllables.empty() && !layout.segments.empty())
    {
        SpeechSyllable all;
        all.text = text.trim();
        all.segments = layout.segments;
        all.textLength = all.text.length();
        layout.syllables.push_back (std::move (all));
    }
    return layout;
}
