#include "effects/processors/UniVibeEffectProcessor.h"

#include "Common/SyncDivision.h"

UniVibeEffectProcessor::UniVibeEffectProcessor()
{
    speedRamp = addModulatableParameter ("speed", state.speed.data(), 0.5f, 8.0f);
    addModulatableParameter ("depth", state.depth.data(), 0.0f, 1.0f);
    addModulatableParameter ("intensity", state.intensity.data(), 0.0f, 1.0f);
    widthRamp = addModulatableParameter ("stereoWidth", state.stereoWidth.data(), 0.0f, 1.0f);
    addModulatableParameter ("volume", state.volume.data(), 0.0f, 1.0f);
    addModulatableParameter ("vintage", state.vintage.data(), 0.0f, 1.0f);
}

void UniVibeEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const bool synced = state.tempoSync && tempo > 1.0e-6f;
    const auto syncedSpeed = synced ? (float)Virodad::tempoSyncRateHz (state.syncDivision, tempo) : state.speed.load();

    const ParameterRamp* splitter = speedRamp != nullptr && speedRamp->usable()   ? speedRamp
                                    : widthRamp != nullptr && widthRamp->usable() ? widthRamp
                                                                                  : nullptr;
    const int segments = splitter != nullptr ? splitter->pointCount - 1 : 1;
    if (segments <= 1)
    {
        kernel.process (buffer, 0, n, state.mode, syncedSpeed, state.depth, state.intensity, state.stereoWidth,
                        state.volume, state.vintage, true);
        return;
    }

    auto mean = [] (const ParameterRamp& r, int j)
    {
        const int k = std::min (j, r.pointCount - 2);
        return 0.5f * (r.points[(size_t)k] + r.points[(size_t)k + 1]);
    };
    for (int j = 0; j < segments; ++j)
    {
        const int from = j * n / segments, to = (j + 1) * n / segments;
        if (to <= from)
            continue;
        const float speed = synced ? syncedSpeed : speedRamp->usable() ? mean (*speedRamp, j) : state.speed.load();
        const float width = widthRamp->usable() ? mean (*widthRamp, j) : state.stereoWidth.load();
        kernel.process (buffer, from, to - from, state.mode, speed, state.depth, state.intensity, width, state.volume,
                        state.vintage, true);
    }
}
