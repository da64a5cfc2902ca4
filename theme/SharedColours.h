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
