/*
 * Gathers the facts about an audio file and turns them into display text. readSampleInfo starts
 * from the caller's values and replaces them once a reader has opened the file; its status records
 * how far it got. makeSampleInfoRows then picks each text from that status and the values, with
 * "-" for what is not known. The length and path helpers stand alone and serve the view as well.
 */
#include "editors/sample/SampleInfo.h"

#include "Common/AudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace Virodad
{
SampleInfo readSampleInfo (const juce::String& path, double sampleRate, int numChannels, double lengthSeconds)
{
    SampleInfo info;
    info.path = path;
    info.sampleRate = sampleRate;
    info.numChannels = numChannels;
    info.lengthSeconds = lengthSeconds;
    // Such a path keeps the status noFile. The test comes before the juce::File is built, because
    // that class expects an absolute path.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return info;

    const juce::File file (path);
    if (!file.existsAsFile())
    {
        info.status = SampleInfo::fileNotFound;
        return info;
    }
    info.fileSizeBytes = file.getSize();

    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Written as a negation so that a NaN rate fails too; the length below divides by this rate.
    if (reader == nullptr || !(reader->sampleRate > 0.0))
    {
        info.status = SampleInfo::unreadable;
        return info;
    }
    info.status = SampleInfo::read;
    info.formatName = reader->getFormatName();
    info.sampleRate = reader->sampleRate;
    info.numChannels = (int)reader->numChannels;
    info.bitsPerSample = (int)reader->bitsPerSample;
    info.isFloat = reader->usesFloatingPointData;
    info.lengthSeconds = (double)reader->lengthInSamples / reader->sampleRate;
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    // Compression alone does not mean loss: FLAC is compressed but its reader delivers integers,
    // so it does not count as lossy. The format is looked up by file extension, not by what the
    // reader found.
    info.isLossy = format != nullptr && format->isCompressed() && info.isFloat;
    return info;
}

namespace
{
juce::String formatText (const SampleInfo& info)
{
    switch (info.status)
    {
    case SampleInfo::fileNotFound: return "File not found";
    case SampleInfo::unreadable: return "Unreadable file";
    case SampleInfo::read:
    {
        auto name = info.formatName;
        // Drops the five characters of " file", so "WAV file" becomes "WAV".
        if (name.endsWithIgnoreCase (" file"))
            name = name.dropLastCharacters (5);
        return name;
    }
    default: return "-";
    }
}

juce::String rateText (double rate)
{
    if (!(rate > 0.0))
        return "-";
    // Zeros go first, then a bare point: 44100 gives "44.100" and then "44.1", 48000 gives
    // "48.000", "48." and then "48". The check for a point protects the zeros of a whole number.
    auto text = juce::String (rate / 1000.0, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text + " kHz";
}

juce::String depthText (const SampleInfo& info)
{
    if (info.status != SampleInfo::read)
        return "-";
    if (info.isLossy)
        return "Lossy";
    if (info.bitsPerSample <= 0)
        return "-";
    return juce::String (info.bitsPerSample) + "-bit" + (info.isFloat ? " float" : "");
}

juce::String channelsText (int channels)
{
    if (channels == 1)
        return "Mono";
    if (channels == 2)
        return "Stereo";
    if (channels >= 3)
        return juce::String (channels) + " channels";
    return "-";
}

juce::String sizeText (juce::int64 bytes)
{
    if (bytes < 0)
        return "-";
    if (bytes <= 1023)
        return juce::String (bytes) + " B";
    // Rounding happens after the unit is chosen, so 1048575 bytes read "1024 KB" and one byte more
    // reads "1.00 MB".
    if (bytes < 1048576)
        return juce::String ((juce::int64)std::nearbyint ((double)bytes / 1024.0)) + " KB"; // halves to even
    if (bytes < 1073741824)
        return juce::String ((double)bytes / 1048576.0, 2) + " MB";
    return juce::String ((double)bytes / 1073741824.0, 2) + " GB";
}

juce::String fileNameText (const SampleInfo& info)
{
    if (info.status != SampleInfo::noFile)
        return juce::File::isAbsolutePath (info.path) ? juce::File (info.path).getFileName() : info.path;
    // A known rate without a usable path means there is audio but no file to name.
    return info.sampleRate > 0.0 ? "Not saved to a file" : "-";
}
} // namespace

std::vector<std::pair<juce::String, juce::String>> makeSampleInfoRows (const SampleInfo& info)
{
    // The order matters: SampleInfoView treats the last row as the file name and gives it a
    // wrapped text of its own.
    return {{"Format", formatText (info)},
            {"Sample rate", rateText (info.sampleRate)},
            {"Bit depth", depthText (info)},
            {"Channels", channelsText (info.numChannels)},
            {"Length", info.lengthSeconds > 0.0 ? formatSampleLength (info.lengthSeconds) : juce::String ("-")},
            {"Size", sizeText (info.fileSizeBytes)},
            {"Filename", fileNameText (info)}};
}

juce::String formatSampleLength (double seconds)
{
    // NaN and infinity must stop here, since llround has no defined result for them.
    if (!(seconds > 0.0) || !std::isfinite (seconds))
        return "-";
    // Rounded once, before the split, so that a carry reaches every field: 59.9996 s becomes 60000
    // ms and shows as "1:00.000", not as 59 seconds and 1000 ms.
    const auto ms = (juce::int64)std::llround (seconds * 1000.0);
    const auto hours = ms / 3600000, minutes = (ms / 60000) % 60, secs = (ms / 1000) % 60, millis = ms % 1000;
    const auto tail = juce::String (secs).paddedLeft ('0', 2) + "." + juce::String (millis).paddedLeft ('0', 3);
    if (hours == 0)
        return juce::String (minutes) + ":" + tail;
    return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" + tail;
}

juce::String wrapPathForWidth (const juce::String& text, const juce::Font& font, int width)
{
    if (text.isEmpty() || width <= 0)
        return text;

    // Each separator stays at the end of its segment, so "/a/b.wav" splits into "/", "a/" and
    // "b.wav", and no character is lost when they are joined again.
    juce::StringArray segments;
    juce::String current;
    for (auto c : text)
    {
        current += juce::String::charToString (c);
        if (c == '/' || c == '\\')
        {
            segments.add (current);
            current.clear();
        }
    }
    if (current.isNotEmpty())
        segments.add (current);

    const auto fits = [&] (const juce::String& s) { return font.getStringWidthFloat (s) <= (float)width; };
    juce::StringArray lines;
    juce::String line;
    for (const auto& segment : segments)
    {
        if (fits (line + segment))
        {
            line += segment;
            continue;
        }
        // The segment does not fit behind the text so far, so that line is closed and the segment
        // gets a fresh one.
        if (line.isNotEmpty())
        {
            lines.add (line);
            line.clear();
        }
        if (fits (segment))
        {
            line = segment;
            continue;
        }
        for (auto c : segment) // one name wider than the view: break inside it
        {
            const auto character = juce::String::charToString (c);
            // The check for an empty line lets a character wider than the view still take a line
            // of its own, rather than adding empty lines. What is left in the line after the last
            // break can still take the next segment.
            if (line.isNotEmpty() && !fits (line + character))
            {
                lines.add (line);
                line.clear();
            }
            line += character;
        }
    }
    if (line.isNotEmpty())
        lines.add (line);
    return lines.joinIntoString ("\n");
}
} // namespace Virodad
