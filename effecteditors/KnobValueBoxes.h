#pragma once

#include "widgets/EditorControls.h"

// The value box each built-in audio editor shows under its knobs; editors
// outside the table keep the controls' own box.
EditorControls::ValueBox knobValueBoxOf (const juce::String& typeId);
