#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class SfzInstrumentProcessor;

namespace Virodad
{
struct ShotTarget;

// The time a panel is given to settle, in milliseconds, before it is drawn.
using ShotSettle = std::function<void (int milliseconds)>;

// Lays the component out at width by height, lets it settle (the callback,
// or timer pumping when there is none) and paints it over the theme's
// background into a new image.
juce::Image captureComponentForShot (juce::Component& component, int width, int height, const ShotSettle& settle);

// The settle time of a panel: due timers run in slices of at most 25 ms.
void pumpTimersFor (int milliseconds);

// Runs timers until the instrument's samples are loaded, at most 30 s; a
// set that never loads is pictured as it stands then.
void waitForSfzReady (SfzInstrumentProcessor& instrument);

// Feeds the target's processor a test chord for about the given time, so
// meters and spectra show signal; without a processor only timers run.
void warmUpEffectForShot (ShotTarget& target, int milliseconds);

// One block of the test chord (110, 220 and 329.628 Hz saws with a little
// noise); the phases carry on from block to block.
void renderShotTestSignal (juce::AudioBuffer<float>& buffer, std::array<double, 3>& phases, juce::Random& random,
                           double sampleRate);
} // namespace Virodad
