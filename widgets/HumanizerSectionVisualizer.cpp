/*
 * Draws a small preview of shift and randomness for one of three kinds. setValues() stores the
 * settings and asks for a repaint; paintContent() then derives each sample note's offset from
 * sampleValue(), which depends on seed, note and kind alone, so repainting does not make the
 * picture jump.
 */
#include "widgets/HumanizerSectionVisualizer.h"

#include "effects/framework/NoteHash.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cstdint>

HumanizerSectionVisualizer::HumanizerSectionVisualizer (int k) : kind (k)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void HumanizerSectionVisualizer::setValues (float newShift, float newAmount, int newSeed)
{
    if (newShift == shift && newAmount == amount && newSeed == seed)
        return;
    shift = newShift;
    amount = newAmount;
    seed = newSeed;
    repaint();
}

int HumanizerSectionVisualizer::sampleValue (int seed, int note, int kind) noexcept
{
    static constexpr std::uint32_t sectionKeys[] = {0u, 0x596f0ddfu, 0xb2de1bbeu};
    // Unsigned arithmetic wraps on overflow by definition, so negative seeds are fine too. The
    // kind picks a key of its own, which lets the sections differ under one seed; the result is 0
    // to 65535.
    const auto s = (std::uint32_t) seed, i = (std::uint32_t) note;
    const std::uint32_t a = 0x634373e4u - i * 0x7a143589u, b = i * 0x27d4eb2fu;
    const auto m = noteHashMix ((s * 0x9e3779b1u) ^ a ^ b ^ 0xc2b2ae3du);
    return (int) (noteHashDraw (m, sectionKeys[juce::jlimit (0, 2, kind)]) & 0xffffu);
}

void HumanizerSectionVisualizer::paintContent (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    Virodad::fillThemedPanel (g, bounds.reduced (1.0f), 3.0f);
    const float L = 5.0f, T = 5.0f, W = std::max (0.0f, bounds.getWidth() - 10.0f), H = std::max (0.0f, bounds.getHeight() - 10.0f);
    if (W < 10.0f || H < 10.0f)
        return;
    const auto grid = juce::Colour (0xff252528).brighter (0.07f).withAlpha (0.9f);
    const auto accent = ThemePalette::instance().accent.primary;
    auto random = [this] (int i) { return (float) sampleValue (seed, i, kind); };

    if (kind == timing)
    {
        const float cell = W / 6.0f, y = T + H / 2.0f;
        for (int i = 0; i < 6; ++i)
        {
            const float gx = L + ((float) i + 0.5f) * cell;
            g.setColour (grid);
            g.drawLine (gx, T, gx, T + H, 1.0f);
            // With W = 240 a cell is 40 wide, so the highest random value at amount 1 and shift 0
            // moves the dot 16 to the right. The limit keeps the dot, 2.6 in radius, inside the
            // right edge.
            const float p = std::min (gx + (random (i) / 65535.0f * amount + shift) * 0.5f * 0.8f * cell, L + W - 2.6f);
            if (p - gx > 1.0f)
            {
                g.setColour (accent.withAlpha (0.3f));
                g.drawLine (gx, y, p, y, 1.0f);
            }
            g.setColour (accent.withAlpha (0.95f));
            g.fillEllipse (juce::Rectangle<float> (5.2f, 5.2f).withCentre ({p, y}));
        }
    }
    else if (kind == velocity)
    {
        const float reference = T + H - 0.62f * H;
        g.setColour (grid);
        g.drawLine (L, reference, L + W, reference, 1.0f);
        const float cell = W / 6.0f, bar = std::max (2.0f, 0.5f * cell);
        g.setColour (accent.withAlpha (0.95f));
        for (int i = 0; i < 6; ++i)
        {
            // The random part runs from -1 to 1 around the reference height of 0.62: amount 0.5
            // without shift gives 0.31 to 0.93. The lower limit keeps a sliver of bar visible.
            const float v = juce::jlimit (0.04f, 1.0f, 0.62f + 0.62f * (random (i) / 32767.5f - 1.0f) * amount + shift);
            g.fillRoundedRectangle (L + ((float) i + 0.5f) * cell - bar / 2.0f, T + H - v * H, bar, v * H, 1.5f);
        }
    }
    else
    {
        const float row = H / 4.0f, indent = 0.35f * W, height = std::max (2.0f, 0.45f * row);
        const float nominal = (float) (int) (L + indent);
        for (int i = 0; i < 4; ++i)
        {
            const float top = T + ((float) i + 0.5f) * row - height / 2.0f;
            g.setColour (grid);
            g.drawLine (nominal, top - 1.0f, nominal, top + height + 1.0f, 1.0f);
            g.setColour (accent.withAlpha (0.95f));
            // The bar runs to the nominal end at 0.35 W plus up to 0.3 W when random part and
            // shift add up to 1, so 0.65 W in all.
            g.fillRoundedRectangle (L, top, indent + (random (i) / 65535.0f * amount + shift) * 0.5f * 0.6f * W, height, 1.5f);
        }
    }
}
