#pragma once

// The [7/6] Pade approximant of tanh; callers clamp its argument to +-6.
inline float tanhPade (float u) noexcept
{
    const float u2 = u * u, u4 = u2 * u2, u6 = u4 * u2;
    return u * (u6 + 378.0f * u4 + 17325.0f * u2 + 135135.0f) / (28.0f * u6 + 3150.0f * u4 + 62370.0f * u2 + 135135.0f);
}
