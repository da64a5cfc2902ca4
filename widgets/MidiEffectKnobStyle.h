#pragma once

#include "widgets/EditorControls.h"
#include "widgets/MappedKnob.h"

// The MIDI effect panels' knob look: rotary, dragged either way, an editable
// text box of the given size below, the fill in the given colour over a dark
// outline, the box in the theme's label text on the panel background.
void styleMidiEffectKnob (MappedKnob& knob, juce::Colour colour, int textBoxWidth, int textBoxHeight);
// Every knob of a panel's controls, in the theme accent with a 50 x 14 box.
void styleMidiEffectKnobs (EditorControls& controls);
// The labels of a panel's controls: their own text, size 10, bold, colour left as is.
void styleMidiEffectLabels (EditorControls& controls);
