#pragma once

#include <juce_core/juce_core.h>

// The signature of everything that shapes a sample clip's processed audio
// before pitch edits: the edit operations (their JSON array, or void), the
// four whole-clip flags, the sample path and the source length. Pitch edits
// carry the signature of the audio they were made on and apply only while
// the two are equal. FNV-1a 64 over the UTF-8 text, in lower-case hex.
juce::String pitchSourceSignature (const juce::var& editOps, bool reverse, bool removeDc, bool reversePolarity,
                                      bool normalize, const juce::String& samplePath, juce::int64 sourceSampleCount);
