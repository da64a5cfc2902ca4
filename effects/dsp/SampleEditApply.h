#pragma once

#include "effects/dsp/SampleEditOp.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Builds the audio that plays from a sample's source audio: the edit
// operations in order, then the whole-clip flags (remove DC, normalise,
// reverse polarity, reverse). Pure: the source is never changed, no state is
// kept, no lock is taken, so any thread may call it on buffers it owns.
// gain is the clip gain; normalising leaves headroom for gains above 1.
// Returns whether the output holds at least one sample. With an empty source
// or a rate of 0 or less the output rate is left as it was.
bool applySampleEditOps (const juce::AudioBuffer<float>& source, double sampleRate, const SampleEditOpList& ops,
                         bool removeDc, bool normalize, bool reversePolarity, bool reverse,
                         juce::AudioBuffer<float>& output, double& outputSampleRate, double& outputLengthSeconds,
                         bool& outputHasAudio, float gain);
