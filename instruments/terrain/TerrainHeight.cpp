// The twenty terrain height functions over the 0..99 plane, in 32-bit float.

#include "instruments/terrain/TerrainInstrumentEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Turns a point on the plane and an algorithm number into a height, using no stored state, so
// equal input gives equal output. terrainHeight first derives centred, polar and square-ring
// coordinates, and each case combines those it needs into a closed formula. The results are not
// brought to a common range. Numbers without a case, 9 among them, fall through to
// concentricArches.
float square (float v) noexcept { return v * v; }

float concentricArches (float rho, float theta) noexcept
{
    // The finer angular lobes have the steeper falloffs, so they survive only near the centre,
    // while the cos (20 rho) rings reach furthest out. At the exact centre, with theta 0, the
    // terms add up to 2.
    const float q = -rho * rho;
    return std::cos (2.0f * theta) * std::exp (3.0f * q) + 0.5f * std::exp (5.0f * q) * std::cos (4.0f * theta)
           + 0.3f * std::exp (7.0f * q) * std::cos (6.0f * theta) + 0.2f * std::exp (2.0f * q) * std::cos (20.0f * rho);
}
} // namespace

float TerrainInstrumentEngine::terrainHeight (float a, float b, int algorithm) noexcept
{
    const float x = a - 50.0f, y = b - 50.0f;
    const float r = std::sqrt (x * x + y * y);
    // The angle jumps from pi to -pi along the left half of the plane. The cases multiply it by
    // whole numbers only, which hides the jump; a fractional factor would raise a cliff there.
    const float theta = std::atan2 (y, x);
    const float rho = r / 50.0f;
    // The larger of the two distances has square contours, which cases 6 and 13 use for their
    // rings.
    const float c = std::max (std::abs (x), std::abs (y));

    switch (algorithm)
    {
        case 1: return 0.5f * std::sin (0.02f * a) + 0.3f * std::sin (0.05f * a) + 0.2f * std::sin (0.1f * a) + 0.3f * b / 100.0f;
        case 2:
            return std::sin (0.1f * r) * std::cos (8.0f * theta) * std::sin (0.05f * r) + std::sin (0.15f * r) * std::cos (12.0f * theta)
                   + std::sin (0.08f * r) * std::cos (6.0f * theta);
        case 3:
        {
            // The parity of the two cell numbers makes a chequerboard of 32-unit squares: a = 40,
            // b = 10 gives 1 + 0, which is odd, so p is 1.
            const auto sum = (std::int32_t)std::floor (a / 32.0f) + (std::int32_t)std::floor (b / 32.0f);
            const float p = (sum & 1) != 0 ? 1.0f : 0.0f;
            return p + 0.2f * std::sin (0.1f * a) + 0.2f * std::sin (0.1f * b);
        }
        case 4:
        {
            const float q = -square (r / 40.0f);
            return 0.5f * std::pow (std::cos (8.0f * theta), 4.0f) * std::exp (2.0f * q) + square (std::cos (4.0f * theta)) * std::exp (q)
                   + 0.3f * square (std::sin (4.0f * theta)) * std::exp (0.5f * q);
        }
        case 5:
            // The last factor reaches zero at radius 50 and turns negative beyond it, so the
            // pattern is inverted toward the corners.
            return (0.5f * std::cos (8.0f * rho + 5.0f * theta) + std::sin (10.0f * rho + 3.0f * theta)
                    + 0.3f * std::sin (2.0f * theta + 12.0f * rho))
                   * (1.0f - rho);
        case 6:
        {
            const float q = -rho * rho, k = c / 50.0f;
            return std::exp (2.0f * q) * std::cos (8.0f * theta) + 0.5f * std::exp (4.0f * q) * std::cos (16.0f * theta)
                   + 0.3f * std::exp (3.0f * q) * std::sin (12.0f * theta) + 0.2f * std::exp (-1.5f * k * k) * std::cos (20.0f * k);
        }
        // The first two sines add up to 2 sin (0.05 a) cos (0.05 b), a grid of smooth bumps.
        case 7: return std::sin (0.05f * (a - b)) + std::sin (0.05f * (a + b)) + 0.5f * std::sin (0.1f * a);
        case 8:
        {
            // Points whose scaled coordinates have the same sum share one noise value. Within the
            // plane the sum stays at or below 198000, so the remainder changes nothing there. The
            // product is unsigned because it wraps, which would be undefined for signed integers;
            // the mask keeps 31 bits, scaled to 0..1.
            const auto k = (std::int32_t)std::floor (1000.0f * a) + (std::int32_t)std::floor (1000.0f * b);
            const std::int32_t m = k % 1000000;
            const auto hashed = ((std::uint32_t)12345u - (std::uint32_t)m * 1043968403u) & 0x7FFFFFFFu;
            return 0.2f * (float)hashed * 4.656612873077393e-10f + 0.5f * std::sin (0.03f * a + 1.234567f) + 0.3f * std::sin (0.07f * a)
                   + 0.2f * std::sin (0.02f * b);
        }
        case 10:
        {
            // Each row is a plane wave: direction in radians, radians per unit of distance, and
            // weight.
            static constexpr float waves[5][3] = {{0.8975979f, 0.245f, 0.82f},
                                                  {0.0f, 0.22f, 1.0f},
                                                  {1.7951958f, 0.272f, 0.68f},
                                                  {2.6927936f, 0.301f, 0.54f},
                                                  {3.5903916f, 0.334f, 0.42f}};
            float sum = 0.0f;
            for (const auto& w : waves)
                sum += w[2] * std::cos (w[1] * (std::sin (w[0]) * y + std::cos (w[0]) * x));
            return (sum + 0.25f * std::cos (32.0f * rho - 0.04f * x)) * std::exp (-0.9f * rho * rho);
        }
        case 11:
        {
            const float u = x + 8.0f * std::sin (0.09f * y), v = y + 6.0f * std::sin (0.07f * x);
            const float inner = 0.6f * std::sin (0.06f * (u + v)) + std::sin (0.11f * u) + 0.35f * std::cos (0.045f * (u - 1.7f * v));
            // Rounding down cuts the warped waves into terraces 1 / 5.5 high: an inner value of
            // 0.5 becomes 2 / 5.5, about 0.36. The tanh terms stay smooth and tilt the steps.
            return std::floor (5.5f * inner) / 5.5f + 0.32f * std::tanh (0.12f * (u - v)) - 0.2f * std::tanh (0.09f * (0.45f * u + v));
        }
        case 12:
            return 0.72f * std::sin (0.22f * r + 3.0f * theta) + (x * x - y * y) / 2500.0f + 0.35f * std::cos (0.35f * r - 2.0f * theta)
                   - 0.22f * std::exp (-r * r / 900.0f);
        case 13:
        {
            // l falls from 1 at the centre to 0 at c = 46 and is then cut into sevenths. At c = 20
            // it is 0.565, which gives 3 / 7; past 46 it is negative and rounds down to -1 / 7.
            const float l = std::clamp ((46.0f - c) / 46.0f, -1.0f, 1.0f);
            const float s = std::sin (0.22f * (x + y)) > 0.0f ? 0.24f : -0.24f;
            return std::floor (7.0f * l) / 7.0f + s * (c < 42.0f ? 1.0f : 0.35f);
        }
        case 14:
        {
            const auto sum = (std::int32_t)std::floor (a / 10.0f) + (std::int32_t)std::floor (b / 10.0f);
            return 0.45f * (std::fmod (std::abs (y), 10.0f) < 1.15f ? 0.8f : -0.45f)
                   + 0.55f * (std::fmod (std::abs (x), 10.0f) < 1.15f ? 1.0f : -0.55f) + ((sum & 1) != 0 ? -0.32f : 0.32f)
                   + (std::abs (x - y) < 3.0f ? -0.75f : 0.0f);
        }
        case 15:
            // The sign test makes 20 sectors and the floor makes six steps that end at radius 50.
            // The ten narrow grooves run along the middle of raised sectors, where 0.55 - 0.7
            // leaves -0.15.
            return (std::cos (10.0f * theta) >= 0.0f ? 0.55f : -0.55f) + std::floor (6.0f * std::max (1.0f - rho, 0.0f)) / 6.0f
                   + (std::abs (std::sin (5.0f * theta)) < 0.18f ? -0.7f : 0.0f);
        case 16:
        {
            static constexpr float points[12][2] = {{8, 14}, {37, 8}, {69, 17}, {94, 6}, {19, 43}, {53, 38},
                                                    {87, 46}, {5, 78}, {39, 69}, {68, 82}, {96, 93}, {27, 98}};
            // The start value exceeds the largest squared distance in the plane, 2 * 99 * 99 =
            // 19602, so the first point replaces it. Heights run from -1 on a point toward 1.4 far
            // away.
            float d = 20000.0f;
            for (const auto& p : points)
                d = std::min (d, square (a - p[0]) + square (b - p[1]));
            return 1.4f - 2.4f * std::exp (-d / 240.0f);
        }
        case 17:
        {
            static constexpr float craters[5][4] = {
                {30, 34, 19, 1.1f}, {67, 57, 24, 0.95f}, {76, 19, 10, 0.75f}, {22, 78, 13, 0.85f}, {49, 87, 8, 0.6f}};
            float sum = 0.0f;
            for (const auto& k : craters)
            {
                // q is the squared distance in crater radii. At q = 0 the height is close to
                // -k[3]; at q = 1 the rim stands at about 0.59 * k[3]. Overlapping craters add up.
                const float q = square ((a - k[0]) / k[2]) + square ((b - k[1]) / k[2]);
                sum += k[3] * (0.65f * std::exp (-9.0f * square (q - 1.0f)) - std::exp (-2.8f * q));
            }
            return sum;
        }
        case 18:
        {
            const float X = x / 35.0f, Y = y / 35.0f;
            const float p = std::abs (0.55f * Y + X + 0.2f), q = std::abs (Y - 0.4f * X - 0.15f);
            return 1.3f * std::abs (p - 0.85f * q - 0.3f) - 0.65f * p - 0.45f * q + 0.25f;
        }
        case 19:
        {
            const float t = y * y / 1700.0f + x / 17.0f;
            // Height climbs from -1 to 1 over 17 units of x and then drops, with the ridges bent
            // by the y * y term. Using floor keeps the ramp rising for negative t: -0.25 gives
            // 0.75, hence 0.5.
            return (0.2f * std::cos (0.09f * y) + 0.8f) * (2.0f * (t - std::floor (t)) - 1.0f);
        }
        case 20:
        {
            static constexpr float dipoles[3][5] = {{31, 38, 14, 1, 0.3f}, {69, 62, 18, -0.4f, 1}, {63, 21, 10, -0.8f, -0.6f}};
            float sum = 0.0f;
            for (const auto& p : dipoles)
            {
                const float dx = (a - p[0]) / p[2], dy = (b - p[1]) / p[2];
                // The added 1 keeps D from reaching zero at a dipole's centre. A unit moment peaks
                // near 1, at about 0.71 widths from the centre.
                const float D = dx * dx + 1.0f + dy * dy;
                sum += 2.6f * (p[4] * dy + p[3] * dx) / (std::sqrt (D) * D);
            }
            return sum;
        }
        default: return concentricArches (rho, theta);
    }
}
