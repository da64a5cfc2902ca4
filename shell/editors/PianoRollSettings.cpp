#include "shell/editors/PianoRollSettings.h"

#include "app/settings/SettingsValues.h"
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/harmony/HarmonyGuides.h"

namespace Virodad
{
void applyPianoRollSettings (PianoRollContainer& roll, const SettingsValues& values)
{
    // The roll clamps each factor to what its view allows (the reader gives finite numbers).
    roll.getRoll().setHorizontalZoom (values.hZoom);
    roll.getRoll().setVerticalZoom (values.vZoom);
    roll.setQuantizeSettings (values.pianoRollQuantize);
    roll.setHarmonyGuide ((int) Harmony::parseGuideMode (values.pianoRollHarmonyGuide, Harmony::GuideMode::Scale));
}

void collectPianoRollSettings (const PianoRollContainer& roll, SettingsValues& values)
{
    values.pianoRollQuantize = roll.getRoll().getQuantizeSettings();
    values.pianoRollHarmonyGuide = Harmony::guideModeKey (juce::jlimit (0, 3, roll.getRoll().getGuideMode()));
    values.hZoom = roll.getRoll().getHorizontalZoom();
    values.vZoom = roll.getRoll().getVerticalZoom();
}
} // namespace Virodad
