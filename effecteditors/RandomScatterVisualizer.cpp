/*
 * Draws eight dots in a row, each raised or lowered from a centre line by the offset that
 * sampleOffset gives its index. The offset comes from hashing the index, not from a running
 * generator, so a repaint under the same settings gives the same picture. setSettings stores the
 * values and asks for that repaint.
 */
#include "effecteditors/RandomScatterVisualizer.h"

#include "effects/framework/NoteHash.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>
#include <cstdint>

namespace
{
std::uint32_t noteHash (std::uint32_t i) noexcept { return noteHashMix ((i * 0x27d4eb2fu) ^ 0x3fc6a468u); }
} // namespace

RandomScatterVisualizer::RandomScatterVisualizer() { setOpaque (false); }

void RandomScatterVisualizer::setSettings (float newProbability, int newInterval, bool newScale)
{
    if (newProbability == probability && newInterval == interval && newScale == scale)
        return;
    probability = newProbability;
    interval = newInterval;
    scale = newScale;
    repaint();
}

int RandomScatterVisualizer::sampleOffset (int note, float probability, int interval, bool scale) noexcept
{
    const auto h = noteHash ((std::uint32_t) note);
    // The draw runs from 0 to 1 inclusive, and a draw of exactly 1 would fail the comparison at
    // 100 percent, hence the separate test.
    const bool altered = probability >= 100.0f
                         || probability / 100.0f > (float) (noteHashDraw (h, 0x12345678u) & 0xffffu) / 65535.0f;
    if (!altered || interval < 0)
        return 0;
    // Interval 7 gives a remainder of 0 to 14 and an offset of -7 to 7, so an altered note can
    // still land on 0. A negative interval would wrap to a huge unsigned divisor, so it has
    // returned above.
    const int offset = -interval + (int) (noteHashDraw (h, 0x596f0ddfu) % (std::uint32_t) (2 * interval + 1));
    return scale ? majorScaleStepsToSemitones (offset) : offset;
}

void RandomScatterVisualizer::paintPicture (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    Virodad::fillThemedPanel (g, b.reduced (1.0f), 3.0f);
    const float left = b.getX() + 6.0f, width = std::max (0.0f, b.getWidth() - 12.0f);
    const float height = std::max (0.0f, b.getHeight() - 14.0f);
    if (width < 10.0f || height < 14.0f)
        return;
    const float y0 = b.getY() + 7.0f + height / 2.0f, amplitude = height / 2.0f - 3.4f;
    const auto grid = juce::Colour (0xff252528).brighter (0.07f);

    // An octave up and down (the square root of 12/83 of the half height), and the centre.
    const float dashes[] = {2.0f, 3.0f};
    g.setColour (grid.withAlpha (0.4f));
    for (const float sign : {-1.0f, 1.0f})
    {
        const float y = y0 + sign * 0.38023454f * amplitude;
        g.drawDashedLine ({left, y, left + width, y}, dashes, 2, 1.0f);
    }
    g.setColour (grid.withAlpha (0.9f));
    g.drawLine (left, y0, left + width, y0, 1.0f);

    const auto accent = ThemePalette::instance().accent.primary;
    for (int i = 0; i < 8; ++i)
    {
        const float x = left + ((float) i + 0.5f) * width / 8.0f;
        const int offset = sampleOffset (i, probability, interval, scale);
        // The square root lifts small moves: 1 semitone shows at 0.11 of the amplitude, 12 at 0.38
        // and 83 at the full amplitude.
        const float y = y0 - (offset > 0 ? 1.0f : offset < 0 ? -1.0f : 0.0f) * std::sqrt ((float) std::abs (offset) / 83.0f) * amplitude;
        if (offset != 0)
        {
            g.setColour (accent.withAlpha (0.3f));
            g.drawLine (x, y0, x, y, 1.0f);
        }
        g.setColour (accent.withAlpha (offset != 0 ? 0.95f : 0.5f));
        g.fillEllipse (juce::Rectangle<float> (4.8f, 4.8f).withCentre ({x, y}));
    }
}
