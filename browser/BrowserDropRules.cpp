// What a dragged file is and what the arrangement says while it is dragged.

#include "browser/BrowserDropController.h"

#include "store/TrackState.h"

namespace Virodad
{
namespace
{
using Kind = VirodadStore::TrackState::Type;

// Looks for the dot only after the last separator of either style, so "C:\kits.v2\Kick.WAV" gives
// ".wav" and "kits.v2/Kick" gives an empty string. Without a separator the index -1 + 1 starts at
// the whole name.
juce::String extensionOf (const juce::String& path)
{
    const auto name = path.substring (juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (dot).toLowerCase() : juce::String();
}

// Accepts a leading slash or backslash and a drive letter such as "C:". juce::File expects an
// absolute path, so dropHintForEmptyArea asks this first.
bool isAbsoluteDropPath (const juce::String& path)
{
    return path.startsWithChar ('\\') || path.startsWithChar ('/') || (path.length() > 1 && path[1] == ':');
}

bool isSeparator (juce::juce_wchar c) { return c == ' ' || c == '-' || c == '.' || c == '_'; }
} // namespace

// Goes by the extension alone and never opens the file, which keeps it cheap enough to run during
// a drag.
DropFileKind classifyDroppedFile (const juce::String& path)
{
    const auto ext = extensionOf (path);
    if (ext == ".wav" || ext == ".mp3" || ext == ".flac" || ext == ".aiff" || ext == ".aif" || ext == ".ogg")
        return DropFileKind::Audio;
    if (ext == ".mid" || ext == ".midi")
        return DropFileKind::Midi;
    if (ext == ".kelvclip")
        return DropFileKind::Clip;
    return DropFileKind::None;
}

// In a mixed drop the first supported file decides; unsupported ones before it are skipped.
DropFileKind firstDroppedFileKind (const juce::StringArray& paths)
{
    for (const auto& p : paths)
        if (const auto k = classifyDroppedFile (p); k != DropFileKind::None)
            return k;
    return DropFileKind::None;
}

int countSupportedDroppedFiles (const juce::StringArray& paths)
{
    int n = 0;
    for (const auto& p : paths)
        n += classifyDroppedFile (p) != DropFileKind::None ? 1 : 0;
    return n;
}

int indexOfFirstSupportedDroppedFile (const juce::StringArray& paths)
{
    for (int i = 0; i < paths.size(); ++i)
        if (classifyDroppedFile (paths[i]) != DropFileKind::None)
            return i;
    return -1;
}

// 0 means the track takes the file itself, 1 that audio will land on an Audio track instead, and 2
// that the drop is refused. The order of the tests matches dropHintForTrack, so verdict and text
// agree.
int dropVerdictForTrack (DropFileKind file, int trackKind)
{
    if (file == DropFileKind::None || trackKind == (int) Kind::Bus)
        return 2;
    if (file == DropFileKind::Audio)
        return trackKind == (int) Kind::Audio ? 0 : 1;
    if (file == DropFileKind::Midi)
        return trackKind == (int) Kind::Instrument ? 0 : 2;
    return trackKind == (int) Kind::Instrument || trackKind == (int) Kind::Drums ? 0 : 2;
}

juce::String dropHintForTrack (DropFileKind file, int trackKind)
{
    if (file == DropFileKind::None)
        return {};
    if (trackKind == (int) Kind::Bus)
        return juce::translate ("Buses hold automation only");
    if (file == DropFileKind::Audio)
        return juce::translate (trackKind == (int) Kind::Audio ? "Drop sample here" : "Audio lands on an Audio track");
    if (file == DropFileKind::Midi)
        return juce::translate (trackKind == (int) Kind::Instrument ? "Drop MIDI here" : "MIDI needs an Instrument track");
    if (trackKind == (int) Kind::Instrument)
        return juce::translate ("Drop notes clip here");
    if (trackKind == (int) Kind::Drums)
        return juce::translate ("Drop clip here");
    return juce::translate ("Clips need an Instrument or Drums track");
}

juce::String dropHintForEmptyArea (const juce::StringArray& paths)
{
    int audio = 0, midi = 0, clips = 0;
    bool folder = false;
    for (const auto& p : paths)
    {
        switch (classifyDroppedFile (p))
        {
            case DropFileKind::Audio: ++audio; break;
            case DropFileKind::Midi: ++midi; break;
            case DropFileKind::Clip: ++clips; break;
            case DropFileKind::None:
                // Only paths without a known extension reach the disk check.
                folder = folder || (isAbsoluteDropPath (p) && juce::File (p).isDirectory());
                break;
        }
    }
    const int kinds = (audio > 0) + (midi > 0) + (clips > 0);
    if (kinds == 0 && !folder)
        return {};
    // One audio and one MIDI file make kinds 2 and get the general text; two audio files make it 1
    // and get the plural Audio text.
    if (folder || kinds > 1)
        return juce::translate ("Drop to create tracks");
    if (audio > 0)
        return juce::translate (audio == 1 ? "Drop to create Audio track" : "Drop to create Audio tracks");
    if (midi > 0)
        return juce::translate (midi == 1 ? "Drop to create Instrument track" : "Drop to create Instrument tracks");
    return juce::translate ("Drop to create track from clip");
}

juce::StringArray deriveStemTrackNames (const juce::Array<juce::File>& files)
{
    // Gives one name per file in the same order. "01 - Song_Kick" and "02 - Song_Snare" are first
    // stripped to "Song_Kick" and "Song_Snare"; the shared "Song_" is then cut, leaving "Kick" and
    // "Snare". Equal names are not made distinct.
    juce::StringArray bases, stripped;
    for (const auto& f : files)
    {
        const auto base = f.getFileNameWithoutExtension();
        auto s = base;
        int i = 0;
        while (i < base.length() && juce::CharacterFunctions::isDigit (base[i]))
            ++i;
        int j = i;
        while (j < base.length() && isSeparator (base[j]))
            ++j;
        // A number goes only when a separator and more text follow it, so "808" and "808Kick" stay
        // whole.
        if (i > 0 && j > i && j < base.length())
            s = base.substring (j);
        bases.add (base);
        stripped.add (s);
    }
    int cut = 0;
    // A single name would be its own common prefix, so nothing is cut from it.
    if (stripped.size() >= 2)
    {
        int common = stripped[0].length();
        for (const auto& s : stripped)
        {
            int k = 0;
            while (k < common && k < s.length() && s[k] == stripped[0][k])
                ++k;
            common = k;
        }
        // Steps back to the last separator inside the common prefix. "Song_Drum" and "Song_Drums"
        // share nine characters, but the cut is 5, giving "Drum" and "Drums" rather than an empty
        // name and "s".
        for (int k = common - 1; k >= 0; --k)
            if (isSeparator (stripped[0][k]))
            {
                cut = k + 1;
                break;
            }
    }
    juce::StringArray names;
    for (int i = 0; i < stripped.size(); ++i)
    {
        auto name = stripped[i].substring (cut).trim();
        // "Song_" beside "Song_Kick" is cut to nothing and falls back to "Song_".
        if (name.isEmpty())
            name = stripped[i].trim();
        if (name.isEmpty())
            name = bases[i].trim();
        if (name.isEmpty())
            name = "Audio";
        names.add (name);
    }
    return names;
}
} // namespace Virodad
