/*
 * Converts mixer values to screen places for a flat plot of pan against volume and for a room seen
 * through a turning camera. For the room, frequency and level first become coordinates from -1 to
 * 1, which projectRoomPoint() can turn into a position, depth and scale. For the plot, both the
 * forward mappings and panAndVolumeAt() go through puckField(), so drawing and dragging agree only
 * while they share that inset. No state is kept; the current camera is passed in and returned.
 */
#include "mixer/visual/VisualMixerGeometry.h"

#include <algorithm>
#include <cmath>

namespace Virodad::VisualMixer
{
float frequencyAxisPosition (float hz)
{
    // Keeps zero and negative values away from the logarithm.
    if (hz <= 20.0f)
        return 0.0f;
    // Ten octaves from 20 to 20480 Hz: 640 Hz is five octaves up and gives 0.5.
    return juce::jlimit (0.0f, 1.0f, std::log2 (hz / 20.0f) / 10.0f);
}

float frequencyToRoomHeight (float hz) { return 2.0f * frequencyAxisPosition (hz) - 1.0f; }

// -33 dB and below give 1, the far end; -21 dB gives 0; -9 dB and above give -1, the near end.
float depthFromLevelDb (float db) { return 1.0f - 2.0f * juce::jlimit (0.0f, 1.0f, (db + 33.0f) / 24.0f); }

Camera roomCameraPreset (int mode)
{
    switch (mode)
    {
        case 2: return {0.0f, lowestPitch};
        case 3: return {-1.5707963f, 0.0f};
        case 4: return {-0.6f, -0.3f};
        default: return {0.0f, 0.0f};
    }
}

Camera clampCameraPitch (Camera c)
{
    c.pitch = juce::jlimit (lowestPitch, 0.25f, c.pitch);
    return c;
}

Camera smoothCamera (Camera current, Camera target, double dt, double rate)
{
    // Snaps once both angles are close, so the easing ends exactly on the target.
    if (std::abs (current.yaw - target.yaw) < 0.001f && std::abs (current.pitch - target.pitch) < 0.001f)
        return target;
    if (dt <= 0)
        return current;
    // rate is the share of the remaining way covered per 1/60 second, whatever the frame rate.
    // With 0.2, one step of 1/30 second covers 1 - 0.8 * 0.8 = 0.36, the same as two steps of
    // 1/60.
    const double e = rate >= 1.0 ? 1.0 : 1.0 - std::pow (1.0 - rate, dt * 60.0);
    current.yaw += (float)((target.yaw - current.yaw) * e);
    current.pitch += (float)((target.pitch - current.pitch) * e);
    return clampCameraPitch (current);
}

Projected projectRoomPoint (Camera c, juce::Rectangle<float> r, float x, float y, float z)
{
    const float xp = 1.45f * x;
    // Turns by yaw first, then by pitch; d is the resulting distance into the screen.
    const float zr = std::sin (c.yaw) * xp + std::cos (c.yaw) * z;
    const float d = std::cos (c.pitch) * zr + std::sin (c.pitch) * y;
    const float s0 = std::min (r.getHeight() / 2.6f, r.getWidth() / 3.625f);
    // Perspective with the eye 4.6 in front of the centre: d = 0 keeps the base scale and d = 4.6
    // halves it. Points at or behind the eye fall back to the base scale, which avoids a zero or
    // negative divisor.
    const float s = d + 4.6f > 0.01f ? s0 * 4.6f / (d + 4.6f) : s0;
    Projected p;
    p.screen = {r.getX() + r.getWidth() / 2 + (std::cos (c.yaw) * xp - std::sin (c.yaw) * z) * s,
                r.getY() + r.getHeight() / 2 - (std::cos (c.pitch) * y - std::sin (c.pitch) * zr) * s};
    p.depth = d;
    p.scale = s0 > 0 ? s / s0 : 1.0f;
    return p;
}

juce::Rectangle<int> puckField (juce::Rectangle<int> plot)
{
    // Each side gives up at most a quarter, so a small plot still keeps about half its size.
    return plot.reduced (std::min (puckReach, plot.getWidth() / 4), std::min (puckReach, plot.getHeight() / 4));
}

juce::Rectangle<int> flatPuckBounds (juce::Rectangle<int> plot, float pan, float volume)
{
    const auto f = puckField (plot);
    const int cx = (int)(f.getX() + (juce::jlimit (-1.0f, 1.0f, pan) * 0.5f + 0.5f) * f.getWidth());
    // Volume 2 is at the top, 1 in the middle and 0 at the bottom.
    const int cy = (int)(f.getY() + f.getHeight() * juce::jlimit (0.0f, 1.0f, 1.0f - volume * 0.5f));
    return {cx - 15, cy - 15, 30, 30};
}

juce::Point<float> plotPoint (juce::Rectangle<int> plot, float pan, float gain)
{
    const auto f = puckField (plot);
    return {f.getX() + (juce::jlimit (-1.0f, 1.0f, pan) * 0.5f + 0.5f) * f.getWidth(),
            f.getY() + f.getHeight() * juce::jlimit (0.0f, 1.0f, 1.0f - gain * 0.5f)};
}

MotionLine motionLine (juce::Rectangle<int> square, juce::Point<float> now)
{
    const auto centre = square.toFloat().getCentre();
    const float distance = centre.getDistanceFrom (now);
    // A point this close gets no line, which also keeps the division below away from zero.
    if (distance < 17.0f)
        return {};
    const auto edge = centre + (now - centre) * (15.0f / distance);
    // The ring's 6.5 pixel radius and half its 1.6 pixel stroke, rounded out.
    const auto ring = juce::Rectangle<float> (now, now).expanded (8.0f + 1.0f);
    return {true, {edge, now}, ring.getUnion (juce::Rectangle<float> (edge, edge).expanded (1.0f)).getSmallestIntegerContainer()};
}

juce::Rectangle<float> movedDownClearOf (juce::Rectangle<float> label, std::initializer_list<juce::Rectangle<int>> boxes)
{
    // Each move passes one box for good (the label only goes down), so this ends.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (const auto& box : boxes)
            if (!box.isEmpty() && label.intersects (box.toFloat()))
            {
                // This may push the label onto a box already checked, hence the repeated passes.
                label.setY ((float)box.getBottom() + 2.0f);
                moved = true;
            }
    }
    return label;
}

std::pair<float, float> panAndVolumeAt (juce::Rectangle<int> plot, juce::Point<float> p)
{
    const auto f = puckField (plot);
    // The inverse of plotPoint(), clamped for points outside the field. An empty field gives
    // centre pan and volume 1 instead of dividing by zero.
    const float pan = f.getWidth() > 0 ? juce::jlimit (-1.0f, 1.0f, ((p.x - f.getX()) / f.getWidth() - 0.5f) * 2.0f) : 0.0f;
    const float volume = f.getHeight() > 0 ? juce::jlimit (0.0f, 2.0f, (1.0f - (p.y - f.getY()) / f.getHeight()) * 2.0f) : 1.0f;
    return {pan, volume};
}
} // namespace Virodad::VisualMixer
