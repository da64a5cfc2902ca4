#pragma once

#include "effects/processors/IRState.h"

#include <juce_core/juce_core.h>

// The file a slot plays: its own file when that exists, else the built-in
// response at presetName (".wav", ".flac", ".aiff", ".aif"), else the first
// one with presetName's last part as its name in the built-in folder, then in
// its subfolders; else none. The subfolder
// search follows links but visits each real folder once, so a link cycle
// ends the walk instead of looping.
juce::File resolveIRSlotFile (const IRSlotState& slot);

// "Resources"/"IRs" under the install path when that folder exists, else the
// one beside the executable; found once per run.
juce::File findBuiltInIRFolder();

// The choice above for a given install path and executable folder.
juce::File chooseBuiltInIRFolder (const juce::String& installPath, const juce::File& executableFolder);

// The search above in any folder (tests use it with their own folders).
juce::File findImpulseResponseIn (const juce::File& folder, const juce::String& presetName);
