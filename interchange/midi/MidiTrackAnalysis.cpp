/*
 * Summarises MIDI tracks and picks names, instruments and presets for them. A track is condensed
 * into a record with its note count, busiest channel and first program and bank; in a format-0
 * file that record may be replaced by one for each channel that has notes. Naming and instrument
 * choice then work from the record without going back to the events. Channel 0 in a record stands
 * for the whole track, which is why naming treats it apart. Preset matching does not use the
 * records and compares words.
 */
#include "interchange/midi/MidiTrackAnalysis.h"
#include "interchange/midi/MidiMetaText.h"

#include "Common/UnicodeText.h"

#include <array>

namespace Virodad
{
namespace
{
// Indexed by the program number as MIDI sends it, counted from 0: 0 is Acoustic Grand Piano and 40
// is Violin.
const char* const generalMidiNames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
    "Electric Piano 2", "Harpsichord", "Clavi", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
    "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
    "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
    "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
    "String Ensemble 2", "SynthStrings 1", "SynthStrings 2", "Choir Aahs", "Voice Oohs", "Synth Voice",
    "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "SynthBrass 1",
    "SynthBrass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
    "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bag pipe",
    "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom",
    "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring",
    "Helicopter", "Applause", "Gunshot",
};

// Keywords are looked for in a lowercased name, so they must be lowercase themselves. Candidates
// are instrument ids in order of preference.
struct KeywordGroup
{
    juce::StringArray keywords;
    juce::StringArray candidates;
};

const std::vector<KeywordGroup>& keywordGroups()
{
    // Group order decides when a name fits several: "Bass Drum" counts as drums, and "Synth Bass"
    // as bass, not as a synth lead. The blanks in keywords matter too: "tom " finds "tom 1" but
    // not "tomorrow".
    static const std::vector<KeywordGroup> groups {
        { { "drum", "perc", "kick", "snare", "hat", "hi-hat", "hihat", "cymbal", "tom ", "clap", " kit", "kit ", "beat" },
          { "drums", "analogdrums", "synth" } },
        { { "bass", "808", "sub " }, { "sub", "synth" } },
        { { "piano", "keys", "grand", "rhodes", "wurli", "epiano", "e-piano", "keyboard", "clav", "organ" },
          { "piano", "synth" } },
        { { "string", "violin", "cello", "viola", "orch", "brass", "trumpet", "horn", "trombone", "sax", "flute", "oboe",
            "clarinet", "bassoon", "choir", "ensemble" },
          { "orchestra", "synth" } },
        { { "vocal", "voice", "vox", "singer" }, { "vocoder", "synth" } },
        { { "pad", "atmos", "ambient", "texture", "drone" }, { "ambient", "water", "terrain", "synth" } },
        { { "lead", "synth", "arp", "saw", "pluck", "seq" }, { "synth" } },
        { { "guitar", "gtr" }, { "synth", "sampler" } },
    };
    return groups;
}

juce::StringArray familyCandidates (int family)
{
    // General MIDI groups its 128 programs into 16 families of 8, so the family is the program
    // divided by 8: program 33 is in family 4, the basses.
    switch (family)
    {
        case 0: case 1: case 2: return { "piano", "synth" };
        case 3: return { "synth", "sampler" };
        case 4: return { "sub", "synth" };
        case 5: case 6: case 7: case 8: case 9: return { "orchestra", "synth" };
        case 10: return { "synth" };
        case 11: case 12: return { "ambient", "water", "terrain", "synth" };
        case 13: return { "sampler", "orchestra", "synth" };
        case 14: return { "analogdrums", "drums", "synth" };
        case 15: return { "ambient", "terrain", "synth" };
        default: return {};
    }
}

bool isLyricText (const juce::MidiMessage& m)
{
    if (! m.isTextMetaEvent() || (m.getMetaEventType() != 5 && m.getMetaEventType() != 1))
        return false;
    // Karaoke files start their information lines with @, and such a line does not count as a
    // lyric.
    const auto text = Virodad::midiMetaEventText (m);
    return text.isNotEmpty() && ! text.startsWithChar ('@');
}

MidiTrackInfo summarise (const juce::MidiMessageSequence& track, int index)
{
    MidiTrackInfo info;
    info.trackIndex = index;
    // Slot 0 stays unused so that channels 1 to 16 can index directly.
    std::array<int, 17> counts {};
    for (const auto* event : track)
    {
        const auto& m = event->message;
        // JUCE does not count a note-on of velocity 0 here, as it means note-off, so the count is
        // of notes really started.
        if (m.isNoteOn())
        {
            ++info.noteCount;
            ++counts[(size_t) m.getChannel()];
        }
        else if (m.isTextMetaEvent() && m.getMetaEventType() == 3)
        {
            // The first name with text wins; an empty name event does not block a later one.
            if (info.name.isEmpty())
                info.name = Virodad::midiMetaEventText (m);
        }
        else if (m.isTextMetaEvent() && m.getMetaEventType() == 4)
        {
            if (info.instrumentName.isEmpty())
                info.instrumentName = Virodad::midiMetaEventText (m);
        }
        else if (m.isProgramChange())
        {
            // The first program change counts, on whatever channel it comes; a negative value
            // means none has been seen. The bank bytes below, controllers 0 and 32, follow the
            // same rule.
            if (info.program < 0)
                info.program = m.getProgramChangeNumber();
        }
        else if (m.isController())
        {
            if (m.getControllerNumber() == 32 && info.bankLsb < 0)
                info.bankLsb = m.getControllerValue();
            else if (m.getControllerNumber() == 0 && info.bankMsb < 0)
                info.bankMsb = m.getControllerValue();
        }
        if (! info.hasLyrics && isLyricText (m))
            info.hasLyrics = true;
    }

    int best = 0;
    // The strict comparison gives a tie to the lower channel: 40 notes each on channels 2 and 5
    // give 2.
    for (int c = 1; c <= 16; ++c)
        if (counts[(size_t) c] > best)
        {
            best = counts[(size_t) c];
            info.dominantChannel = c;
        }
    // Channel 10 is the General MIDI percussion channel.
    info.isDrum = info.dominantChannel == 10;
    return info;
}
} // namespace

std::vector<MidiTrackInfo> analyseMidiTracks (const juce::MidiFile& file)
{
    std::vector<MidiTrackInfo> out;
    for (int i = 0; i < file.getNumTracks(); ++i)
        out.push_back (summarise (*file.getTrack (i), i));
    return out;
}

// Gives one record for each channel with notes, or an empty list when the track should stay whole.
// The records carry no track name, so their display name comes from the channel or program.
std::vector<MidiTrackInfo> splitMidiTrackByChannel (const juce::MidiMessageSequence& track, const MidiTrackInfo& whole)
{
    std::array<MidiTrackInfo, 16> perChannel;
    for (int c = 1; c <= 16; ++c)
    {
        auto& e = perChannel[(size_t) c - 1];
        e.trackIndex = whole.trackIndex;
        e.channel = e.dominantChannel = c;
        e.isDrum = c == 10;
    }

    for (const auto* event : track)
    {
        const auto& m = event->message;
        // JUCE returns 0 for messages without a channel, such as meta events, and those belong to
        // no part.
        const auto c = m.getChannel();
        if (c < 1 || c > 16)
            continue;
        auto& e = perChannel[(size_t) c - 1];
        if (m.isNoteOn())
            ++e.noteCount;
        else if (m.isProgramChange())
        {
            if (e.program < 0)
                e.program = m.getProgramChangeNumber();
        }
        else if (m.isController())
        {
            if (m.getControllerNumber() == 0 && e.bankMsb < 0)
                e.bankMsb = m.getControllerValue();
            else if (m.getControllerNumber() == 32 && e.bankLsb < 0)
                e.bankLsb = m.getControllerValue();
        }
    }

    std::vector<MidiTrackInfo> kept;
    for (const auto& e : perChannel)
        if (e.noteCount > 0)
            kept.push_back (e);
    // With notes on fewer than two channels there is nothing to separate.
    if (kept.size() < 2)
        return {};

    // An MPE configuration message (RPN 0/6 data entry) keeps the track whole.
    std::array<int, 17> rpnMsb, rpnLsb;
    // The parameter number chosen last on each channel, with -1 for none yet. It has to be tracked
    // in event order, because data entry (controller 6) applies to whatever controllers 101 and
    // 100 selected before it.
    rpnMsb.fill (-1);
    rpnLsb.fill (-1);
    for (const auto* event : track)
    {
        const auto& m = event->message;
        if (! m.isController() || m.getChannel() < 1 || m.getChannel() > 16)
            continue;
        const auto c = (size_t) m.getChannel();
        switch (m.getControllerNumber())
        {
            case 101: rpnMsb[c] = m.getControllerValue(); break;
            case 100: rpnLsb[c] = m.getControllerValue(); break;
            case 6:
                // MPE spreads the notes of one part over several channels, so splitting would tear
                // that part apart. Data entry for another parameter, such as 0/0 for pitch bend
                // range, does not stop the split.
                if (rpnMsb[c] == 0 && rpnLsb[c] == 6)
                    return {};
                break;
            default: break;
        }
    }

    // Lyrics belong to the track and not to a channel, so one part alone carries the flag.
    kept.front().hasLyrics = whole.hasLyrics;
    return kept;
}

std::vector<MidiTrackInfo> listImportableMidiTracks (const juce::MidiFile& file, int fileFormat)
{
    std::vector<MidiTrackInfo> out;
    for (const auto& info : analyseMidiTracks (file))
    {
        // Tracks without notes are left out, but the others keep their index in the file, so it
        // can differ from the position in this list.
        if (info.noteCount == 0)
            continue;
        if (fileFormat == 0)
        {
            auto split = splitMidiTrackByChannel (*file.getTrack (info.trackIndex), info);
            // An empty answer means the track was not split, and it is then added whole below.
            if (! split.empty())
            {
                out.insert (out.end(), split.begin(), split.end());
                continue;
            }
        }
        out.push_back (info);
    }
    return out;
}

// A whole track shows its own name, which may be empty. A channel part on channel 3 with program
// 40 shows "Violin", and without a program "Channel 3".
juce::String midiTrackDisplayName (const MidiTrackInfo& info)
{
    if (info.channel == 0)
        return info.name;
    if (info.channel == 10)
        return "Drums";
    if (info.program >= 0)
        if (auto gm = generalMidiProgramName (info.program); gm.isNotEmpty())
            return gm;
    return "Channel " + juce::String (info.channel);
}

juce::String midiTrackImportName (const MidiTrackInfo& info, const juce::String& baseName, bool baseNameAlone)
{
    if (auto display = midiTrackDisplayName (info); display.isNotEmpty())
        return display;
    // With the base name "Song" and track index 2 the result is "Song", or "Song - Track 3" when
    // the name may not stand alone.
    if (baseNameAlone)
        return baseName;
    return baseName + " - " + "Track" + " " + juce::String (info.trackIndex + 1);
}

juce::String generalMidiProgramName (juce::int32 program)
{
    return program >= 0 && program < 128 ? juce::String (generalMidiNames[program]) : juce::String();
}

// The order of the candidates decides, not that of the available ids. The comparison is
// case-sensitive, and an empty string means none is available.
juce::String firstAvailableInstrument (const juce::StringArray& candidates, const juce::StringArray& available)
{
    for (const auto& c : candidates)
        if (available.contains (c, false))
            return c;
    return {};
}

juce::String guessInstrumentFromName (const juce::String& name, const juce::StringArray& available)
{
    const auto lower = name.toLowerCase();
    if (lower.isEmpty())
        return {};
    // The first keyword found settles the group. If none of its candidates is available the answer
    // is empty, and later groups are not tried.
    for (const auto& group : keywordGroups())
        for (const auto& keyword : group.keywords)
            if (lower.contains (keyword))
                return firstAvailableInstrument (group.candidates, available);
    return {};
}

// The number returned with the id tells where it came from: 1 the drum channel, 2 a name, 3 the
// program, 0 the fallback. The sources are tried in that order, and one without an available
// instrument passes on to the next.
InstrumentSuggestion suggestInstrumentForTrack (const MidiTrackInfo& info, const juce::StringArray& available,
                                                const juce::String& fallback)
{
    if (info.isDrum)
        if (auto id = firstAvailableInstrument ({ "drums", "analogdrums", "synth" }, available); id.isNotEmpty())
            return { id, 1 };

    // The track's own name is asked before its instrument name, which is used if the first gives
    // no available instrument.
    auto guess = guessInstrumentFromName (info.name, available);
    if (guess.isEmpty())
        guess = guessInstrumentFromName (info.instrumentName, available);
    if (guess.isNotEmpty())
        return { guess, 2 };

    if (info.program >= 0 && info.program <= 127)
        if (auto id = firstAvailableInstrument (familyCandidates (info.program / 8), available); id.isNotEmpty())
            return { id, 3 };

    return { fallback, 0 };
}

// Whatever is neither letter nor digit separates words: "Lead 1 (square)" gives "lead", "1" and
// "square".
juce::StringArray splitIntoLowercaseWords (const juce::String& text)
{
    juce::StringArray words;
    juce::String current;
    const auto lower = toUnicodeLowerCase (text);
    for (auto p = lower.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isUnicodeLetterOrDigit (c))
            current += c;
        else if (current.isNotEmpty())
        {
            words.add (current);
            current.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to trigger the add in the
    // loop.
    if (current.isNotEmpty())
        words.add (current);
    return words;
}

// Picks the preset that shares the most words with the program name, or nothing when no preset or
// no single best one is found. For "Synth Bass 1" on an instrument called "Sub Synth" the one word
// left is "bass": "Deep Bass" is chosen over "Soft Pad", but a further preset "Bass Pluck" makes a
// tie and the result is empty.
juce::String matchPresetToProgramName (const juce::String& programName, const juce::String& instrumentName,
                                       const juce::StringArray& presetNames)
{
    if (programName.isEmpty())
        return {};
    const auto excluded = splitIntoLowercaseWords (instrumentName);
    juce::StringArray wanted;
    // Words of one or two characters and words of the instrument's own name say little about the
    // sound, and repeated words would count twice.
    for (const auto& w : splitIntoLowercaseWords (programName))
        if (w.length() > 2 && ! excluded.contains (w) && ! wanted.contains (w))
            wanted.add (w);
    if (wanted.isEmpty())
        return {};

    juce::String best;
    int bestCount = 0;
    bool tie = false;
    for (const auto& preset : presetNames)
    {
        if (preset.equalsIgnoreCase ("Init"))
            continue;
        const auto words = splitIntoLowercaseWords (preset);
        int count = 0;
        for (const auto& w : wanted)
            count += words.contains (w) ? 1 : 0;
        if (count > bestCount)
        {
            bestCount = count;
            best = preset;
            // A higher count ends an earlier tie, which was between presets that are now beaten.
            tie = false;
        }
        else if (count == bestCount && count > 0)
            tie = true;
    }
    return bestCount > 0 && ! tie ? best : juce::String();
}
} // namespace Virodad
