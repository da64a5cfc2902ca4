/*
 * Shapes one sample with no state: each curve multiplies by a drive-dependent gain, then limits
 * the result.
 */
#include "effects/dsp/OverdriveCurve.h"

#include <algorithm>
#include <cmath>

float overdriveCurve (float x, float d, int shape) noexcept
{
    switch (shape)
    {
        case 1: return std::clamp ((150.0f * d * d + 1.0f) * x, -0.95f, 0.95f) * 0.5273684f;
        case 2:
        {
            // Subtracting the bias keeps silence at zero; dividing by 1 + bias puts the negative
            // limit at exactly -1, the positive one near 0.79.
            const float bias = std::tanh (0.12f);
            return (std::tanh ((6.0f * d + 1.0f) * x + 0.12f) - bias) / (1.0f + bias);
        }
        case 3: return std::tanh ((30.0f * d * d + 1.0f) * x * 2.5f) * 0.708f;
        case 4:
        {
            const float y = (25.0f * d * d + 1.0f) * x;
            return y >= 0.0f ? std::tanh (y) : std::tanh (1.25f * y) * 0.8f;
        }
        default: return std::tanh ((50.0f * d * d + 1.0f) * x);
    }
}
