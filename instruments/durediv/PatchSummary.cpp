/*
 * Turns an imported patch and the engine's settings into the text the panel shows. buildSummary
 * takes the engine's selected patch and its PCM state and hands them to summarisePatch, which
 * builds one key mode line and then five lines for each tone. buildDebugReport prints lines the
 * caller has already built, after figures it reads from the engine itself. Nothing here changes
 * the engine or keeps state between calls.
 */
#include "instruments/durediv/PatchSummary.h"

#include "instruments/durediv/DuRedivEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad::DURediv
{
// Values other than 0, 1, 3 and 4 fall through to Split, and the raw number stays visible in the
// brackets. The last argument of getMidiNoteName puts middle C in octave 3, so mode 2 with split
// point 60 reads "Key mode: Split C3 (2)".
juce::String describeKeyMode (const Patch& patch)
{
    juce::String mode;
    if (patch.keyMode == 0 || patch.keyMode == 3)
        mode = "Whole";
    else if (patch.keyMode == 1 || patch.keyMode == 4)
        mode = "Dual";
    else
        mode = "Split " + juce::MidiMessage::getMidiNoteName (patch.splitPoint, true, true, 3);
    return "Key mode: " + mode + " (" + juce::String (patch.keyMode) + ")";
}

juce::String describeChorus (const PatchTone& tone)
{
    static const char* const names[] = {"Chorus 1", "Chorus 2", "Flanger 1", "Flanger 2", "Feedback Chorus", "Tremolo",
                                        "Chorus Tremolo", "Dimension"};
    const auto c = tone.chorus();
    // A zero balance counts as off whatever the type, and summarisePatch marks the line muted by
    // the same test.
    if (c.balance == 0)
        return "Chorus: Off";
    // The clamp keeps the type inside the eight names, so a type of 9 shows as "Dimension".
    return juce::String ("Chorus: ") + names[juce::jlimit (0, 7, c.type)] + "  " + juce::String (c.rate) + "/"
           + juce::String (c.depth) + "/" + juce::String (c.balance);
}

std::vector<SummaryLine> summarisePatch (const Patch& patch, bool hasPcmLibrary)
{
    std::vector<SummaryLine> lines;
    lines.push_back ({describeKeyMode (patch), 0, false, false});
    // The pointers refer into the caller's patch, which must outlive this call; the returned lines
    // hold their own text.
    const std::pair<const char*, const PatchTone*> tones[] = {{"Upper", &patch.upper}, {"Lower", &patch.lower}};
    for (const auto& [label, tone] : tones)
    {
        juce::String title (label);
        if (!tone->name.empty())
            title << " - " << juce::String (tone->name);
        lines.push_back ({title, 0, true, false});
        lines.push_back ({"Structure " + juce::String (tone->structure) + " - " + (tone->ringModulation ? "Ring" : "Mix"), 1,
                          false, false});
        lines.push_back ({describeChorus (*tone), 1, false, tone->chorus().balance == 0});
        for (int k = 0; k < 2; ++k)
        {
            const bool pcm = k == 0 ? tone->partial1IsPcm : tone->partial2IsPcm;
            const bool on = k == 0 ? tone->partial1On : tone->partial2On;
            const auto& block = k == 0 ? tone->partial1 : tone->partial2;
            juce::String wave;
            if (pcm)
            {
                // The addition binds before the stream operator, so a stored 0 shows as "PCM 1",
                // in step with the waveform numbers in PcmLibrary, which start at 1.
                wave << "PCM " << (int)block[7] + 1;
                if (!hasPcmLibrary)
                    wave << " - ROMs required";
            }
            else
                wave = block[6] != 0 ? "Saw" : "Square";
            juce::String text = juce::String (k == 0 ? "P1" : "P2") + "  " + wave;
            if (!on)
                text << " (Muted)";
            // A PCM partial without its ROMs is flagged as muted even when switched on, but only a
            // partial that is switched off gets "(Muted)" in its text.
            lines.push_back ({text, 1, false, !on || (pcm && !hasPcmLibrary)});
        }
    }
    return lines;
}

std::vector<SummaryLine> buildSummary (const Engine* engine)
{
    if (engine == nullptr)
        return {};
    // The patch is returned by value and lives until summarisePatch has finished, so the pointers
    // taken into it stay valid.
    return summarisePatch (engine->getSelectedPatch(), engine->hasPcmLibrary());
}

juce::String partialGeneratorName (int generator) { return generator == 1 ? "LA32" : "Classic"; }

juce::String ringModModeName (int mode)
{
    static const char* const names[] = {"Clean", "LA32", "Off", "Half"};
    // Out-of-range modes take the nearest name: -1 gives "Clean" and 7 gives "Half".
    return names[juce::jlimit (0, 3, mode)];
}

juce::String buildDebugReport (const Engine* engine, const juce::String& oscText, const juce::String& ringText,
                               const std::vector<SummaryLine>& lines)
{
    juce::String r = "DU Rediv debug\n";
    if (engine == nullptr)
        return r + "(no engine)\n";
    r << "patch: " << engine->getSelectedPatchName() << " (slot " << engine->getSelectedPatchIndex() + 1 << ")\n";
    r << "osc: " << oscText << "   ring: " << ringText << "   master: "
      << juce::String (engine->masterLevelDb.load(), 1) << " dB\n";
    // The order must match the engine's partial index, as both loops below use one index for the
    // name and the value.
    static const char* const names[] = {"upper P1", "upper P2", "lower P1", "lower P2"};
    r << "gain knobs:";
    for (int i = 0; i < 4; ++i)
        r << "  " << names[i] << " " << juce::String (engine->getDiagnosticGainDb (i), 1) << " dB";
    r << "\n";
    const auto on = engine->getPartialsOn();
    r << "partials on:";
    for (int i = 0; i < 4; ++i)
        r << "  " << names[i] << " " << (on[(size_t)i] ? "on" : "OFF");
    r << "\nbypass: chorus " << (engine->chorusBypassed.load() ? "BYPASSED" : "active") << "   reverb "
      << (engine->reverbBypassed.load() ? "BYPASSED" : "active");
    r << "\n--- patch summary ---\n";
    // Each indent level adds two spaces; isHeader has no effect on the report.
    for (const auto& line : lines)
        r << juce::String::repeatedString ("  ", line.indent) << line.text << (line.isMuted ? "   [muted]" : "") << "\n";
    return r;
}
} // namespace Virodad::DURediv
