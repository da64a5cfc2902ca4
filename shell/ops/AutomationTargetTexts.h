#pragma once

// The texts of automation targets that name no device: display names, value
// texts and typed values of volume, pan, surround, MIDI, controller and
// singer targets, and the number rules that device parameters share.
// Plain functions, message thread (note names follow the process-wide
// octave numbering).

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Virodad
{
// One modulatable parameter of a built-in effect, instrument or MIDI effect,
// whichever table it comes from. Scale kind 1 is logarithmic, else linear.
struct ModulatableParameterDescriptor
{
    juce::String id;
    float value = 0.0f, minimum = 0.0f, maximum = 1.0f;
    int scaleKind = 0;
};

namespace AutomationTargetTexts
{
float interpolateParameterValue (float t, float minimum, float maximum, int scaleKind) noexcept;
float normaliseParameterValue (float x, float minimum, float maximum, int scaleKind) noexcept;
juce::String formatGainDb (float gain);
juce::String formatPercent (float normalised);
juce::String formatParameterNumber (double x);
// The first number in the text ("L 50%" gives 50, "-6.0 dB" gives -6).
std::optional<double> extractFirstNumber (const juce::String& text);
std::optional<float> parseGainDbText (const juce::String& text, std::optional<double> number, float maximumGain);

struct SingerParam
{
    juce::String id, name;
};
const std::vector<SingerParam>& singerAutomationParams();
bool isSingerParamId (const juce::String& id);

// "master_effect:", "effect:" and "instrument:" (but not "instrument:midi:") ids.
bool isDeviceParameterId (const juce::String& id);

// The name of a target that names no device; nothing for device and unknown ids.
std::optional<juce::String> fixedTargetName (const juce::String& id);
// The value text of a target that names no device: a percentage for every id it does not know.
juce::String fixedTargetValueText (const juce::String& id, float normalised);
// The value a trimmed, non-empty text means for a target that names no
// device; nothing when the id is a device's or unknown (the caller decides).
std::optional<std::optional<float>> parseFixedTargetText (const juce::String& id, const juce::String& text);
// A number, as a percentage when it has "%" or is above 1.
std::optional<float> parseGenericValueText (const juce::String& text);
// Where a lane's fill starts for a target that names no device (0 unless pan or pitch).
float fixedTargetBaseline (const juce::String& id);
} // namespace AutomationTargetTexts
} // namespace Virodad
