#pragma once

#include "instruments/zezarezozo/Profile.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

#include <vector>

namespace Virodad::ZezarEzozo
{
struct PulseCaptureProbe
{
    bool found = false, isStatic = false, fitted = false;
};

// The engine's wave sets, built on the message thread while a snapshot is made.
Engine::WaveSet buildWaveSet (const Profile& profile, const juce::String& parameter, int value, double levelDb,
                              const Profile::HpfShelf* shelf, double sampleRate);
Engine::PwmWaveSet buildPwmWaveSet (const Profile& profile, const juce::String& parameter, int value,
                                    const Profile::HpfShelf* shelf, double sampleRate);
PulseCaptureProbe probePulseCaptures (const Profile& profile, const juce::String& parameter, int value);
} // namespace Virodad::ZezarEzozo
