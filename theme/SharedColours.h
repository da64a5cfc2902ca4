#pragma once

#include "theme/ThemePalette.h"

// Fixed colour groups of a few dialogs and panels. Each outline is copied
// from the palette's combo outline when the program starts, before any theme
// file is read, so it keeps the built-in value.
namespace PanelColours
{
const juce::Colour background{0xff1a1a1a};
const juce::Colour panel{0xff141416};
const juce::Colour outline = ThemePalette::instance().combo.outline;
const juce::Colour text{0xffd2d2d2};
const juce::Colour mutedText{0xff717171};
const juce::Colour accent{0xff44aaff};
const juce::Colour accentDark{0xff153048};
const juce::Colour control{0xff242428};
const juce::Colour field{0xff101010};
const juce::Colour panelAlt{0xff141416};
const juce::Colour selection{0xff1e2030};
} // namespace PanelColours

namespace AddTrackDialogColours
{
extern const juce::Colour background, field, control, outline, dimText, mutedText, text, accent, accentBright,
    brightText;
} // namespace AddTrackDialogColours

namespace SelectorColours
{
extern const juce::Colour background, outline, field, text, mutedText;
} // namespace SelectorColours

namespace MidiImportDialogColours
{
extern const juce::Colour field, outline, dimText, mutedText, text;
} // namespace MidiImportDialogColours

// The frame, lyric-chip outline and stretch handles of selected notes.
inline const juce::Colour pianoRollSelectionColour{0xffffc077};

// The note grid of the piano roll.
namespace PianoRollColours
{
inline const juce::Colour background{0xff1b1c20};
inline const juce::Colour blackKeyRow{0xff16171a};
inline const juce::Colour inKeyRow{0x0cffffff};
inline const juce::Colour rootRow{0x1844aaff};
inline const juce::Colour rowLine{0xff202126};
inline const juce::Colour octaveLine{0xff34363d};
inline const juce::Colour gridLine{0xff26282e};
inline const juce::Colour beatLine{0xff2e3037};
inline const juce::Colour barLine{0xff4a4d57};
inline const juce::Colour outsideClip{0x50000000};
inline const juce::Colour loopBand{0x5044aaff};
inline const juce::Colour whiteKey{0xffd8d8dc};
inline const juce::Colour blackKey{0xff26272b};
inline const juce::Colour keyOutline{0xff55575e};
inline const juce::Colour litKey{0xff44aaff};
inline const juce::Colour keyLabel{0xff3a3c42};
inline const juce::Colour mutedNote{0xff5a5c62};
inline const juce::Colour noteOutline{0xa0000000};
inline const juce::Colour velocityLine{0xb0ffffff};     // light appearance
inline const juce::Colour velocityLineDark{0xb0000000}; // dark appearance
inline const juce::Colour band{0x3044aaff};
inline const juce::Colour bandOutline{0xc044aaff};
inline const juce::Colour knife{0xffff5a5a};
inline const juce::Colour playhead{0xffffffff};
} // namespace PianoRollColours

// The level meters of the inputs panel.
namespace InputMeterColours
{
inline const juce::Colour trackFallback{0xff3a3a3a};
inline const juce::Colour peakLine{0xff666666};
inline const juce::Colour alert{0xffd64040};
inline const juce::Colour scaleTick{0x55000000};
inline const juce::Colour scaleLabel{0xb8ffffff};
} // namespace InputMeterColours

// The name pill a rejected drop sends back to the browser.
namespace DragFlyoutColours
{
inline const juce::Colour fill{0xcc0d1117};
inline const juce::Colour outline{0xff2a3a4a};
inline const juce::Colour text{0xffffffff};
} // namespace DragFlyoutColours
