/*
 * Defines the fixed colours of three dialog groups. The outlines are computed during static
 * initialisation, so static initialisers in other files must not copy them: the order between
 * files is not defined.
 */
#include "theme/SharedColours.h"

namespace AddTrackDialogColours
{
const juce::Colour background{0xff1a1a1c};
const juce::Colour field{0xff101010};
const juce::Colour control{0xff242428};
// Works this early because the palette's state is a function-local static, built by the first call
// that needs it.
const juce::Colour outline = ThemePalette::instance().combo.outline;
const juce::Colour dimText{0xff606066};
const juce::Colour mutedText{0xff717171};
const juce::Colour text{0xffd2d2d2};
const juce::Colour accent{0xff44aaff};
const juce::Colour accentBright{0xff66ccff};
const juce::Colour brightText{0xffdddddd};
} // namespace AddTrackDialogColours

namespace SelectorColours
{
const juce::Colour background{0xff1a1a1c};
const juce::Colour outline = ThemePalette::instance().combo.outline;
const juce::Colour field{0xff101010};
const juce::Colour text{0xffd2d2d2};
const juce::Colour mutedText{0xff717171};
} // namespace SelectorColours

namespace MidiImportDialogColours
{
const juce::Colour field{0xff101010};
const juce::Colour outline = ThemePalette::instance().combo.outline;
const juce::Colour dimText{0xff606066};
const juce::Colour mutedText{0xff717171};
const juce::Colour text{0xffd2d2d2};
} // namespace MidiImportDialogColours
