#include "shell/editors/PianoRollSettings.h"

#include "app/settings/SettingsValues.h"
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/harmony/HarmonyGuides.h"

namespace Virodad
{
namespace
{
// Stored texts by the roll's numbers: targets 0..3.
const juce::StringArray quantizeTargets{"start", "startAndEnd", "end", "length"};
} // namespace

void applyPianoRollSettings (PianoRollContainer& roll, const SettingsValues& values)
{
    // The roll clamps each factor to what its view allows (the reader gives finite numbers).
    roll.getRoll().setHorizontalZoom (values.hZoom);
    roll.getRoll().setVerticalZoom (values.vZoom);
    const auto& stored = values.pianoRollQuantize;
    QuantizeSettings q;
    q.value = stored.value;
    q.target = juce::jmax (0, quantizeTargets.indexOf (stored.target));
    q.strength = stored.strength;
    q.swing = stored.swing;
    roll.setQuantizeSettings (q);
    roll.setHarmonyGuide ((int) Harmony::parseGuideMode (values.pianoRollHarmonyGuide, Harmony::GuideMode::Scale));
}

void collectPianoRollSettings (const PianoRollContainer& roll, SettingsValues& values)
{
    const auto& q = roll.getRoll().getQuantizeSettings();
    values.pianoRollQuantize.value = q.value;
    values.pianoRollQuantize.target = quantizeTargets[juce::jlimit (0, 3, q.target)];
    values.pianoRollQuantize.strength = q.strength;
    values.pianoRollQuantize.swing = q.swing;
    values.pianoRollHarmonyGuide = Harmony::guideModeKey (juce::jlimit (0, 3, roll.getRoll().getGuideMode()));
    values.hZoom = roll.getRoll().getHorizontalZoom();
    values.vZoom = roll.getRoll().getVerticalZoom();
}
} // namespace Virodad
