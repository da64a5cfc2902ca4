/*
 * Holds the definitions of the clip-automation pseudo-targets; the extern declarations in the
 * header give these constants external linkage.
 */
#include "Common/EffectTypeIds.h"

namespace ClipAutomationTargetIds
{
const juce::String NoteVelocity{"@note:velocity"};
const juce::String NotePanning{"@note:panning"};
const juce::String MidiCcAdd{"@midi:cc:add"};
} // namespace ClipAutomationTargetIds
