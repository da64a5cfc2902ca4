#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Virodad
{
// The sample editor's texts and grids, computed from plain values. Any thread.

// "Selection: 1.000s - 2.500s (1.500s)", with " | -14.2 LUFS" when the
// loudness is of this very range (ends within 1e-4 s) and above -70.
juce::String makeSelectionText (double start, double end, double loudnessStart, double loudnessEnd, float lufs);

// "01:01:234 | 31.3 | #2700432": time, bar.beat when a tempo is known, the
// sample under the cursor, and the frequency when one is given (above 0).
juce::String makeCursorInfoText (double seconds, double sampleRate, int sampleCount, double secondsPerBeat,
                                 double beatOffset, int beatsPerBar, double frequency);

// Slice positions every quarter (kind 0), eighth (1), sixteenth (2), eighth
// triplet (3) or sixteenth triplet (4); just 0 when the step is under 64 samples.
std::vector<int> fixedSliceGrid (int sampleCount, double sampleRate, double bpm, int kind, int maximumCount);

// The gain of a clip's fades at p beats from its start: a quadratic curve
// from 0 to 1 whose middle control is the curve setting (0.5 is a line).
float clipFadeGain (double p, double lengthBeats, double fadeInBeats, double fadeOutBeats, float fadeInCurve,
                    float fadeOutCurve);

// The label in a view's bottom-right corner, 4 pixels from both edges and
// 16 high, as wide as its text in the badge font plus 12 (at most the area
// less 8); empty for no text, a width under 13 or an area under 24 high.
juce::Font badgeFont();
juce::Rectangle<int> badgeBounds (juce::Rectangle<int> area, const juce::String& text);
} // namespace Virodad
