#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The numbers that the built-in device panels' control callbacks share:
// how a shown control value becomes a stored state value and back.
namespace PanelControlValues
{
// Percent knobs show 0..100 and store 0..1; angle knobs show degrees and store a fraction of a turn.
inline double percentToFraction (double shown) noexcept { return shown / 100.0; }
inline double fractionToPercent (double stored) noexcept { return stored * 100.0; }
inline double degreesToTurn (double shown) noexcept { return shown / 360.0; }
inline double turnToDegrees (double stored) noexcept { return stored * 360.0; }

// A mode combo box: item id 1 is mode 0; ids below 1 give mode 0, ids past the last mode give the last.
inline int modeFromComboId (int itemId, int highestMode) noexcept
{
    return juce::jlimit (0, juce::jmax (0, highestMode), itemId - 1);
}

// The logarithmic skew of a rate knob between min and max (both above 0);
// callers clamp the value or proportion to their own range first.
double skewedValue (double minimum, double maximum, double proportion) noexcept;
double skewProportion (double minimum, double maximum, double value) noexcept;

// The second reverb's decibel control stores (dB + 60) / 66 within 0..1.
inline float reverbDecibelsToFraction (float db) noexcept { return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 66.0f); }

// Where the reverb panel's seventh knob goes for its mode combo box's item id.
enum class ReverbExtraTarget
{
    none,
    modeNineParameter,
    otherModeParameter
};
ReverbExtraTarget reverbExtraKnobTarget (int comboItemId) noexcept;

// The pitch panel's down and up buttons: by 7 within -30..30 in scale-step
// mode, by 12 within -128..128 in semitone mode.
int steppedPitchAmount (int amount, bool scaleSteps, bool up) noexcept;

// A new crackle seed for the vinyl panel: odd, below 2^31, never the current one.
int nextVinylSeed (int current, juce::Random& random) noexcept;

// The arpeggiator's synced rate knob's text for a division index (clamped): "1/1" .. "1/16T".
juce::String arpSyncedRateText (int divisionIndex);

// A MIDI channel combo box (ids are the channels): 1..16.
inline int midiChannelFromComboId (int itemId) noexcept { return juce::jlimit (1, 16, itemId); }
// How bright the MIDI monitor's keyboard shows a note: its velocity (0..1)
// or 0.9 x its fading release level, whichever is larger; the selected note
// at least at velocity 100.
float monitorKeyLevel (float velocity, float releaseLevel, bool selected) noexcept;
// The MIDI monitor's list as the copy button puts it on the clipboard: a
// header line, then one tab-separated line per event, newest first (the
// rows come oldest first).
struct MonitorRow
{
    juce::String type, data, channel;
};
juce::String monitorClipboardText (const std::vector<MonitorRow>& oldestFirst);
} // namespace PanelControlValues
