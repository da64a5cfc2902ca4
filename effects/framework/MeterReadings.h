#pragma once

#include <cstdint>

// Meter records that editors poll from any thread; each effect gives the
// fields their meaning.
struct DynamicsMeterReading
{
    float inputDb = -60.0f;
    float outputDb = -60.0f;
    float reductionDb = 0.0f;
    bool valid = false;
};

struct GateMeterReading
{
    float inputDb = -100.0f;
    float outputDb = -100.0f;
    float gain = 0.0f;
    float state = 0.0f;
    bool valid = false;
};

struct TunerReading
{
    float frequencyHz = 0.0f;
    float cents = 0.0f;
    float confidence = 0.0f;
    int32_t note = -1; // -1 = no note
    bool valid = false;
};
