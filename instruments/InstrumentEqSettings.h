#pragma once

// The five-band EQ record exchanged with built-in instruments: high-pass,
// three peaks, low-pass.
struct InstrumentEqSettings
{
    struct Band
    {
        int type = 1; // 0 high-pass, 1 peak, 2 low-pass
        float frequency = 1000.0f;
        float gain = 0.0f;
        float q = 0.707f;
    };

    Band bands[5] = {{0, 20.0f, 0.0f, 0.707f},
                     {1, 200.0f, 0.0f, 0.707f},
                     {1, 1000.0f, 0.0f, 0.707f},
                     {1, 4000.0f, 0.0f, 0.707f},
                     {2, 20000.0f, 0.0f, 0.707f}};
};
