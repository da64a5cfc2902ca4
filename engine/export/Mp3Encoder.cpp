/*
 * Turns a finished WAV file into an MP3 by running an outside encoder program and waiting for it.
 * The quality setting travels as an index into the list of option names: qualityOptionForBitRate
 * finds the index for a bit rate, and arguments reads the numbers back out of the name to build
 * the command line. The wording of the names is therefore part of the logic, not just display
 * text.
 */
#include "engine/export/Mp3Encoder.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
constexpr int cbrRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int vbrLevels = 10;
constexpr double mpegRates[] = {8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0};
} // namespace

juce::StringArray LameMp3Encoder::getQualityOptions()
{
    juce::StringArray options;
    for (int level = 0; level < vbrLevels; ++level)
        options.add ("VBR quality " + juce::String (level) +
                     (level == 0   ? " (best)"
                      : level == 4 ? " (normal)"
                      : level == 9 ? " (smallest)"
                                   : ""));
    for (const int kbps : cbrRates)
        options.add (juce::String (kbps) + " Kb/s CBR");
    return options;
}

int LameMp3Encoder::qualityOptionForBitRate (int bitsPerSecond)
{
    // 192000 gives "192 Kb/s CBR", which is index 20: ten VBR levels come first, then ten lower
    // bit rates. 200000 matches no name, so indexOf returns -1 and the result is 0.
    const int kbps = std::clamp (bitsPerSecond / 1000, 32, 320);
    return std::max (0, getQualityOptions().indexOf (juce::String (kbps) + " Kb/s CBR"));
}

bool LameMp3Encoder::canHoldSampleRate (double rate) noexcept
{
    // Compared exactly, so 44100.5 is refused rather than rounded to a neighbour.
    return std::find (std::begin (mpegRates), std::end (mpegRates), rate) != std::end (mpegRates);
}

juce::StringArray LameMp3Encoder::arguments (const juce::File& wav, const juce::File& mp3, int qualityOption,
                                             double rate) const
{
    const auto option = getQualityOptions()[std::max (0, qualityOption)];
    juce::StringArray args{encoder.getFullPathName(), "--quiet"};
    // "128 Kb/s CBR" gives -b 128, and "VBR quality 4 (normal)" gives -V 4. One digit is enough
    // for levels 0 to 9.
    if (option.contains ("CBR"))
        args.addArray ({"--cbr", "-b", juce::String (option.getIntValue())});
    else
        args.addArray ({"--vbr-new", "-V", option.retainCharacters ("0123456789").substring (0, 1)});
    // Keeps the file at the render's rate: the encoder would otherwise lower it for low bit rates.
    args.addArray ({"--resample", juce::String (rate / 1000.0, 3)});
    // Both paths are absolute, so neither can be taken for an option.
    args.add (wav.getFullPathName());
    args.add (mp3.getFullPathName());
    return args;
}

bool LameMp3Encoder::encode (const juce::File& wav, const juce::File& mp3, int qualityOption, double rate,
                             int timeoutMs, juce::String& error) const
{
    // An older file must go first, or it could pass the size check at the end as this run's
    // result.
    mp3.deleteFile();
    const auto fail = [&] (const juce::String& text)
    {
        mp3.deleteFile();
        error = text;
        return false;
    };

    if (!encoder.existsAsFile())
        return fail ("The MP3 encoder " + encoder.getFullPathName() + " is missing.");

    juce::ChildProcess process;
    if (!process.start (arguments (wav, mp3, qualityOption, rate), juce::ChildProcess::wantStdErr))
        return fail ("Could not start the MP3 encoder " + encoder.getFullPathName() + ".");

    // The program is quiet, so what it prints on an error fits the pipe while we wait.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (process.isRunning())
    {
        if (juce::Time::getMillisecondCounterHiRes() - started > (double)timeoutMs)
        {
            process.kill();
            return fail ("The MP3 encoder did not finish.");
        }
        juce::Thread::sleep (5);
    }

    const auto code = process.getExitCode();
    const auto said = process.readAllProcessOutput().trim();
    if (code != 0)
        return fail ("The MP3 encoder failed (exit code " + juce::String (code) + ")" +
                     (said.isNotEmpty() ? ": " + said.upToFirstOccurrenceOf ("\n", false, false) : juce::String()) +
                     ".");
    // An exit code of 0 does not prove that a file was written; a missing file has size 0 and
    // fails here too.
    if (mp3.getSize() <= 0)
        return fail ("The MP3 encoder wrote no audio.");
    return true;
}
} // namespace Virodad
