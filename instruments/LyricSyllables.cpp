/*
 * Turns a lyric line into one NoteLyric per note and lets typed overrides replace the sounds
 * afterwards. alignLyricsToNotes first picks a mode: a lone "_" or "|" makes the text explicit,
 * with each piece a syllable as written; otherwise words are normalized and split by their sounds.
 * Both modes yield LyricSyllable lists that spreadOver lays on the notes. alignLyricsWithRanges
 * and lyricWordSpans build on that result. applyPhonemeOverrides edits finished notes, so it has
 * to follow alignment, which builds fresh ones.
 */
#include "LyricSyllables.h"

#include "SpeechText.h"

#include <algorithm>
#include <cmath>

namespace
{
// Neighbouring blanks produce empty tokens, which are dropped here, so callers can count the
// pieces as real syllables or symbols.
juce::StringArray piecesAtBlanks (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, " \t\r\n", "");
    juce::StringArray kept;
    for (const auto& p : pieces)
        if (p.trim().isNotEmpty())
            kept.add (p.trim());
    return kept;
}

// The mark has to stand alone between blanks: "la _" is explicit, "la_" is not.
bool isExplicit (const juce::String& text)
{
    for (const auto& p : piecesAtBlanks (text))
        if (p == "_" || p == "|")
            return true;
    return false;
}

// Only "|" advances the word index, so "hel lo | world _" gives the words 0, 0, 1, 1 with the last
// one a hold. No dictionary is asked, and the sounds stay empty.
std::vector<LyricSyllable> explicitLyricSyllables (const juce::String& text)
{
    std::vector<LyricSyllable> out;
    int word = 0;
    for (const auto& p : piecesAtBlanks (text))
    {
        if (p == "|")
        {
            ++word;
            continue;
        }
        LyricSyllable s;
        s.text = p;
        s.wordIndex = word;
        s.isHold = p == "_";
        out.push_back (std::move (s));
    }
    return out;
}

// Only ASCII letters and the apostrophe belong to a word. Every other byte ends it, including
// digits, hyphens and the bytes of a multi-byte UTF-8 character.
std::vector<std::string> tokenizeLyricLine (const std::string& line)
{
    std::vector<std::string> words;
    std::string current;
    for (const char c : line)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'')
        {
            current += c;
            continue;
        }
        if (!current.empty())
            words.push_back (std::move (current));
        // A moved-from string has no guaranteed content, so it is cleared before the next word
        // collects in it.
        current.clear();
    }
    if (!current.empty())
        words.push_back (std::move (current));
    return words;
}

// The sounds decide how many syllables a word has, and the spelling is then fitted to that number.
// A non-empty entry in the singer's table takes precedence over the pronouncing dictionary, so a
// syllable carries either singerSymbols or phonemes, not both.
std::vector<LyricSyllable> automaticLyricSyllables (const juce::String& text, const SingerDictionary* table,
                                                    PronouncingDictionary& dictionary)
{
    std::vector<LyricSyllable> out;
    int wordIndex = 0;
    for (const auto& word : tokenizeLyricLine (normalizeSpeechText (text)))
    {
        const auto wordText = juce::String::fromUTF8 (word.data(), static_cast<int> (word.size()));
        auto written = spellingSyllables (wordText);

        std::vector<std::vector<std::string>> singer;
        std::vector<Pronunciation> spoken;
        bool fromTable = false;
        if (table != nullptr)
            if (const auto found = table->find (word); found != table->end() && !found->second.empty())
            {
                // The spelling sets the most groups the symbols may be cut into; fewer come back
                // when there are fewer vowels.
                singer = groupSingerSymbols (found->second, written.size());
                fromTable = true;
            }
        if (!fromTable)
            spoken = textToSyllables (wordText, dictionary);

        const auto sung = static_cast<int> (fromTable ? singer.size() : spoken.size());
        // Surplus spelling pieces are joined from the end until the counts match: three pieces a,
        // b, c for two sung syllables become a, bc. One piece is always left, even if nothing is
        // sung.
        while (written.size() > sung && written.size() >= 2)
        {
            written.set (written.size() - 2, written[written.size() - 2] + written[written.size() - 1]);
            written.remove (written.size() - 1);
        }
        for (int i = 0; i < sung; ++i)
        {
            LyricSyllable s;
            // With fewer spelling pieces than sounds, the later syllables keep an empty text,
            // which spreadOver handles. The first one falls back to the whole word so that the
            // word is still shown.
            if (i < written.size() && written[i].isNotEmpty())
                s.text = written[i];
            else if (sung == 1 || i == 0)
                s.text = wordText;
            s.wordIndex = wordIndex;
            if (fromTable)
                s.singerSymbols = singer[static_cast<std::size_t> (i)];
            else
                s.phonemes = spoken[static_cast<std::size_t> (i)];
            out.push_back (std::move (s));
        }
        // A word without any sung syllable still uses up an index, so indices can have gaps.
        ++wordIndex;
    }
    return out;
}

// Cuts at blanks, around "|" and around braces, while the content of a brace stays in one piece:
// "{HH AH}|-" gives "{HH AH}", "|" and "-". A brace that is never closed takes the rest of the
// text.
std::vector<juce::String> splitOverrideText (const juce::String& text)
{
    std::vector<juce::String> items;
    juce::String pending;
    const auto flush = [&]
    {
        if (pending.trim().isNotEmpty())
            items.push_back (pending.trim());
        pending.clear();
    };
    const auto length = text.length();
    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];
        if (c == '{')
        {
            // Text directly before the brace becomes an item of its own instead of merging with
            // it.
            flush();
            const auto close = text.indexOfChar (i + 1, '}');
            const auto end = close < 0 ? length : close + 1;
            pending = text.substring (i, end);
            flush();
            // The loop's own increment then lands on the first character after the brace.
            i = end - 1;
        }
        else if (juce::CharacterFunctions::isWhitespace (c))
            flush();
        else if (c == '|')
        {
            flush();
            items.push_back ("|");
        }
        else
            pending += juce::String::charToString (c);
    }
    flush();
    return items;
}

// Letter case tells the two notations apart: "hh ah" is taken as singer symbols, "HH AH" is not.
// One piece with lower-case and no upper-case letters is enough. AP and SP are passed over in any
// case, as they do not settle the question.
bool looksLikeSingerSymbols (const juce::String& inside)
{
    for (const auto& p : piecesAtBlanks (inside))
    {
        if (p.equalsIgnoreCase ("AP") || p.equalsIgnoreCase ("SP"))
            continue;
        bool lower = false, upper = false;
        for (auto ptr = p.getCharPointer(); !ptr.isEmpty();)
        {
            const auto c = ptr.getAndAdvance();
            lower = lower || juce::CharacterFunctions::isLowerCase (c);
            upper = upper || juce::CharacterFunctions::isUpperCase (c);
        }
        if (lower && !upper)
            return true;
    }
    return false;
}

// Brings typed symbols to one spelling, since isSingerVowel compares case-sensitively against
// lower-case names; AP and SP are the upper-case exceptions.
std::vector<std::string> parseSingerSymbols (const juce::String& inside)
{
    std::vector<std::string> out;
    for (const auto& p : piecesAtBlanks (inside))
        out.push_back (
            (p.equalsIgnoreCase ("AP") || p.equalsIgnoreCase ("SP") ? p.toUpperCase() : p.toLowerCase()).toStdString());
    return out;
}

// Gives each note a half-open range of syllables, then joins what lies in the range. With more
// syllables than notes in automatic mode the notes share them all; otherwise each note takes one,
// the notes left over become holds, and surplus explicit syllables are dropped.
void spreadOver (std::vector<NoteLyric>& notes, const std::vector<LyricSyllable>& syllables, bool explicitMode)
{
    const auto n = static_cast<int> (notes.size());
    const auto m = static_cast<int> (syllables.size());
    std::vector<std::pair<int, int>> ranges (static_cast<std::size_t> (n), {0, 0}); // [from, to)
    if (!explicitMode && m > n)
    {
        for (int k = 0; k < n; ++k)
        {
            // Five syllables on three notes give [0,1), [1,3) and [3,5). Each range starts where
            // the one before ended, so no syllable is lost or sung twice.
            auto from = static_cast<int> (std::floor (static_cast<double> (k) * m / n));
            auto to = static_cast<int> (std::floor (static_cast<double> (k + 1) * m / n));
            from = std::min (from, m);
            to = std::min (std::max (to, from + 1), m);
            ranges[static_cast<std::size_t> (k)] = {from, to};
        }
    }
    else
    {
        for (int i = 0; i < std::min (m, n); ++i)
            ranges[static_cast<std::size_t> (i)] = {i, i + 1};
    }

    // Stands in as the text of held notes that come before any syllable, so an empty lyric yields
    // holds that all carry "la".
    juce::String previousText = "la";
    int previousWord = 0;
    for (int k = 0; k < n; ++k)
    {
        auto& note = notes[static_cast<std::size_t> (k)];
        const auto [from, to] = ranges[static_cast<std::size_t> (k)];
        // An empty range means the syllables ran out; a single hold is a typed "_". Both carry on
        // the previous note's text and word and get no sounds of their own.
        if (to <= from || (to - from == 1 && syllables[static_cast<std::size_t> (from)].isHold))
        {
            note.text = previousText;
            note.label = "_";
            note.wordIndex = previousWord;
            note.isContinuation = true;
            continue;
        }
        note.wordIndex = syllables[static_cast<std::size_t> (from)].wordIndex;
        juce::String text, label;
        int lastWord = -1;
        for (int s = from; s < to; ++s)
        {
            const auto& syl = syllables[static_cast<std::size_t> (s)];
            // The sounds are added before the check for empty text, because a syllable without
            // spelling must still be sung.
            note.phonemes.insert (note.phonemes.end(), syl.phonemes.begin(), syl.phonemes.end());
            note.singerSymbols.insert (note.singerSymbols.end(), syl.singerSymbols.begin(), syl.singerSymbols.end());
            if (syl.text.isEmpty())
                continue;
            // Syllables "hel" and "lo" of one word followed by "my" give the text "hello my" and
            // the label "hel-lo my". The -1 in lastWord marks that nothing has been written yet,
            // as 0 is a valid word.
            if (lastWord >= 0)
            {
                text += lastWord == syl.wordIndex ? "" : " ";
                label += lastWord == syl.wordIndex ? "-" : " ";
            }
            text += syl.text;
            label += syl.text;
            lastWord = syl.wordIndex;
        }
        note.text = text.trim();
        note.label = label.trim();
        // None of the syllables had spelling. The note repeats the previous text but is no
        // continuation, as it has its own sounds.
        if (note.text.isEmpty())
            note.text = previousText;
        if (note.label.isEmpty())
            note.label = note.text;
        previousText = note.text;
        previousWord = note.wordIndex;
    }
}
} // namespace

// Exact, case-sensitive lookup. groupSingerSymbols counts and cuts by it, so a vowel absent from
// the list is treated like a consonant.
bool isSingerVowel (const std::string& symbol)
{
    static const char* const vowels[] = {"a",  "aa",  "aan", "ae", "ah",  "ahn", "ao", "au", "aw", "ax", "ay", "ee",
                                         "eh", "ehn", "en",  "eo", "er",  "ex",  "ey", "ez", "ia", "ie", "ih", "in",
                                         "ir", "iy",  "oe",  "oh", "ohn", "on",  "oo", "ow", "oy", "ua", "ue", "uex",
                                         "uh", "uo",  "uu",  "uw", "ux",  "uy",  "ye", "yn", "yu"};
    return std::any_of (std::begin (vowels), std::end (vowels), [&] (const char* v) { return symbol == v; });
}

// Cuts after a vowel, so consonants open the next group: hh eh l ow with wanted 2 becomes {hh eh}
// and {l ow}. Symbols after the last cut all stay in the final group. Without vowels, or with
// wanted at 1 or less, everything is one group.
std::vector<std::vector<std::string>> groupSingerSymbols (const std::vector<std::string>& symbols, int wanted)
{
    if (symbols.empty())
        return {};
    const auto vowels = static_cast<int> (std::count_if (symbols.begin(), symbols.end(), isSingerVowel));
    if (wanted <= 1 || vowels == 0)
        return {symbols};
    // Capping at the number of vowels ensures that each group opened later still receives one, so
    // none ends up empty.
    const auto count = std::min (wanted, vowels);
    std::vector<std::vector<std::string>> out (1);
    for (const auto& s : symbols)
    {
        out.back().push_back (s);
        if (isSingerVowel (s) && static_cast<int> (out.size()) < count)
            out.emplace_back();
    }
    return out;
}

std::vector<NoteLyric> alignLyricsToNotes (const juce::String& text, int noteCount, const SingerDictionary* table,
                                            PronouncingDictionary& dictionary)
{
    if (noteCount <= 0)
        return {};
    std::vector<NoteLyric> notes (static_cast<std::size_t> (noteCount));
    // The mode also goes to spreadOver, since explicit syllables are never squeezed together on a
    // note.
    const bool explicitMode = isExplicit (text);
    spreadOver (notes, explicitMode ? explicitLyricSyllables (text) : automaticLyricSyllables (text, table, dictionary),
                explicitMode);
    return notes;
}

// Later writes win. Groups are applied by rising start, and the shorter first for equal starts, so
// where two overlap the one starting later, or the longer of two with the same start, stays. Word
// indices count from 0 within each group's own text and are not unique across the result.
std::vector<NoteLyric> alignLyricsWithRanges (const std::vector<LyricRange>& groups, const juce::String& text,
                                          int noteCount, const SingerDictionary* table, PronouncingDictionary& dictionary)
{
    auto notes = alignLyricsToNotes (text, noteCount, table, dictionary);
    if (notes.empty())
        return notes;
    auto sorted = groups;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const LyricRange& a, const LyricRange& b)
                      { return a.startNote != b.startNote ? a.startNote < b.startNote : a.noteCount < b.noteCount; });
    for (const auto& g : sorted)
    {
        // A negative start moves to 0 without shortening the run: start -2 with 3 notes covers
        // notes 0 to 2.
        const auto first = std::max (0, g.startNote);
        if (first >= noteCount)
            continue;
        const auto length = g.noteCount <= 0 ? 1 : std::min (g.noteCount, noteCount - first);
        auto part = alignLyricsToNotes (g.text, length, table, dictionary);
        for (int i = 0; i < length; ++i)
            notes[static_cast<std::size_t> (first + i)] = std::move (part[static_cast<std::size_t> (i)]);
    }
    return notes;
}

// Only tests call it: no view shows word spans yet.
std::vector<LyricWordSpan> lyricWordSpans (const juce::String& text, int noteCount, const SingerDictionary* table,
                                           PronouncingDictionary& dictionary)
{
    // With "hel lo | world" on four notes, the spans are "hello" from note 0 and "world" from note
    // 2, two notes each; the trailing hold counts towards "world".
    std::vector<LyricWordSpan> spans;
    if (noteCount <= 0 || text.trim().isEmpty())
        return spans;
    const auto notes = alignLyricsToNotes (text, noteCount, table, dictionary);
    bool open = false;
    LyricWordSpan span;
    int spanWord = 0;
    const auto shown = [] (const NoteLyric& n)
    {
        const auto s = n.label.isEmpty() ? n.text : n.label;
        return s == "_" ? juce::String() : s;
    };
    for (int k = 0; k < noteCount; ++k)
    {
        const auto& note = notes[static_cast<std::size_t> (k)];
        if (note.isContinuation)
        {
            // Holds before the first word have no open span to extend and are left out.
            if (open)
                ++span.noteCount;
            continue;
        }
        if (open && note.wordIndex == spanWord)
        {
            ++span.noteCount;
            span.text += shown (note);
            continue;
        }
        if (open)
            spans.push_back (span);
        span = {k, 1, shown (note)};
        spanWord = note.wordIndex;
        open = true;
    }
    if (open)
        spans.push_back (span);
    return spans;
}

// Each returned item other than a separator stands for one note. "{}" and "-" both keep the note
// as it is, whereas unrecognized text and braces that parse to no sounds are dropped and take up
// no note.
std::vector<PhonemeOverride> parsePhonemeOverrides (const juce::String& overrideText)
{
    std::vector<PhonemeOverride> out;
    for (const auto& item : splitOverrideText (overrideText))
    {
        PhonemeOverride o;
        if (item == "|")
            o.kind = PhonemeOverride::Separator;
        else if (item == "-")
            o.kind = PhonemeOverride::Keep;
        else if (item == "_")
            o.kind = PhonemeOverride::Hold;
        else if (item.startsWith ("{") && item.endsWith ("}") && item.length() >= 2)
        {
            const auto inside = item.substring (1, item.length() - 1).trim();
            if (inside.isEmpty())
                o.kind = PhonemeOverride::Keep;
            else if (looksLikeSingerSymbols (inside))
            {
                o.kind = PhonemeOverride::SingerSymbols;
                o.singerSymbols = parseSingerSymbols (inside);
                if (o.singerSymbols.empty())
                    continue;
            }
            else
            {
                o.kind = PhonemeOverride::Arpabet;
                o.phonemes = parsePhonemeText (inside);
                if (o.phonemes.empty())
                    continue;
            }
        }
        else
            continue;
        out.push_back (std::move (o));
    }
    return out;
}

// Walks overrides and notes in step: "{hh ah} - _" sets the symbols of note 0, leaves note 1 alone
// and makes note 2 a hold. Separators use no note, and overrides past the last note are ignored.
// Text and label stay unchanged.
void applyPhonemeOverrides (std::vector<NoteLyric>& notes, const juce::String& overrideText)
{
    if (notes.empty() || overrideText.trim().isEmpty())
        return;
    std::size_t next = 0;
    for (const auto& o : parsePhonemeOverrides (overrideText))
    {
        if (o.kind == PhonemeOverride::Separator)
            continue;
        if (next >= notes.size())
            break;
        auto& note = notes[next];
        // The first note has nothing to hold, so a hold there changes nothing but still uses up
        // the note.
        if (o.kind == PhonemeOverride::Hold && next > 0)
        {
            note.isContinuation = true;
            note.phonemes.clear();
            note.singerSymbols.clear();
        }
        else if (o.kind == PhonemeOverride::Arpabet)
        {
            note.isContinuation = false;
            note.phonemes = o.phonemes;
            // Phonemes and singer symbols replace each other, so an overridden note never carries
            // sounds from both notations.
            note.singerSymbols.clear();
        }
        else if (o.kind == PhonemeOverride::SingerSymbols)
        {
            note.isContinuation = false;
            note.singerSymbols = o.singerSymbols;
            note.phonemes.clear();
        }
        ++next;
    }
}
