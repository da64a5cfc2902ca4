/*
 * Paints the modulator column from slot data, a hovered index and a scroll offset, keeping no
 * state of its own. paintModulatorColumn draws the well and divider, then clips and walks the
 * tiles, whose places come from modulatorSlotBounds, the function hit testing uses too. An empty
 * slot gets a plus; others go through paintModulatorPreview, directly or by way of an image when
 * the slot is disabled.
 */
#include "rack/ModulatorStripPainter.h"

#include "rack/ModulatorMidiSources.h"
#include "rack/ModulatorStepShapes.h"
#include "theme/ThemePalette.h"
#include "widgets/ADSRVisualizer.h"
#include "widgets/WaveformCatalogue.h"

#include <cmath>

namespace Virodad::Rack
{
juce::String midiSourceShortLabel (const RackSlotStyle::ModulatorSlot& slot)
{
    // Source 7 is the controller case, where the number itself is the label. Other sources go to
    // the overload that takes a bare source, so this is no recursion.
    if (slot.midiSource == 7)
        return juce::String (slot.midiCc);
    return midiSourceShortLabel (slot.midiSource);
}

void paintModulatorPreview (juce::Graphics& g, juce::Rectangle<float> tile, const RackSlotStyle::ModulatorSlot& slot)
{
    using namespace RackSlotStyle;
    const auto& palette = ThemePalette::instance();
    switch (slot.type)
    {
        case Oscillator:
            ::drawWaveformIcon (g, slot.waveformId, tile.reduced (3.0f), palette.accent.primary);
            break;
        // Slot times are in milliseconds and are divided by 1000 for the envelope drawing, so 250
        // becomes 0.25. Sustain is a level and passes unscaled.
        case Envelope:
            ::drawAdsrEnvelope (g, tile, slot.attackMs / 1000.0f, slot.decayMs / 1000.0f, slot.sustain,
                              slot.releaseMs / 1000.0f, palette.accent.primary, false, -1);
            break;
        case MidiController:
        {
            const auto label = midiSourceShortLabel (slot);
            g.setColour (palette.text.bright);
            // Labels of five or more characters drop to the smaller font, since the text is drawn
            // on one line without an ellipsis.
            g.setFont (juce::Font (label.length() >= 5 ? 9.0f : 11.0f, juce::Font::bold));
            g.drawText (label, tile, juce::Justification::centred, false);
            break;
        }
        case StepSequencer:
            paintStepBars (g, tile.reduced (2.0f), slot.steps.data(), slot.stepCount,
                          {isModulatorBipolar (slot), 1.0f, -1, true});
            break;
        default: break;
    }
}

namespace
{
void paintPlus (juce::Graphics& g, juce::Rectangle<float> tile)
{
    // Doubling a floored half keeps the arm an even length: a 12 pixel tile gives 2 * floor (3.6)
    // = 6. A 32 pixel tile would give 18 and is capped at 12.
    const float arm = juce::jmin (12.0f, 2.0f * std::floor (0.3f * juce::jmin (tile.getWidth(), tile.getHeight())));
    const float thickness = juce::jmin (2.0f, arm);
    const auto c = tile.getCentre();
    g.setColour (juce::Colour (0xff585858));
    g.fillRect (juce::Rectangle<float> (arm, thickness).withCentre (c));
    g.fillRect (juce::Rectangle<float> (thickness, arm).withCentre (c));
}
} // namespace

void paintModulatorColumn (juce::Graphics& g, juce::Rectangle<int> bounds, int x0,
                           const RackSlotStyle::ModulatorSlots& slots, int hoveredIndex, int scroll)
{
    const auto& palette = ThemePalette::instance();
    const int h = bounds.getHeight();
    const int usable = modulatorColumnGeometry (h).usableHeight;
    g.setColour (palette.menu.background.withAlpha (0.45f));
    g.fillRect (x0 + 2, 2, 38, juce::jmax (0, h - 4));
    g.setColour (palette.combo.outline);
    g.fillRect (x0 + 40, 2, 1, juce::jmax (0, h - 4));

    juce::Graphics::ScopedSaveState clip (g);
    // Tiles span x0 + 4 to x0 + 36, so this clip leaves one pixel on either side for outlines that
    // straddle the tile's edge. It also cuts off partly scrolled tiles, and the saved state lifts
    // it on return.
    g.reduceClipRegion (x0 + 3, 2, 34, juce::jmax (0, h - 4));
    for (int i = 0; i < modulatorTileCount; ++i)
    {
        const auto& slot = slots[(size_t) i];
        const auto box = modulatorSlotBounds (bounds, x0, i, scroll);
        // Tiles wholly outside the visible band are skipped before any preview is drawn.
        if (box.getBottom() < 6 || box.getY() > usable + 6)
            continue;
        const auto tile = box.toFloat();
        g.setColour (palette.menu.background);
        g.fillRoundedRectangle (tile, 3.0f);
        // Selection wins over hover, so a selected tile looks the same under the mouse.
        if (slot.selected)
        {
            g.setColour (palette.accent.primary);
            g.drawRoundedRectangle (tile.reduced (0.5f), 3.0f, 2.0f);
        }
        else if (i == hoveredIndex)
        {
            g.setColour (palette.button.borderHover);
            g.drawRoundedRectangle (tile, 3.0f, 1.5f);
        }
        else
        {
            g.setColour (palette.combo.outline);
            g.drawRoundedRectangle (tile, 3.0f, 1.0f);
        }

        if (slot.type == RackSlotStyle::None)
        {
            paintPlus (g, tile);
            continue;
        }
        const auto inner = tile.reduced (3.0f);
        if (slot.disabled)
        {
            // Drawn once into an image so the whole picture fades together.
            juce::Image picture (juce::Image::ARGB, (int) inner.getWidth(), (int) inner.getHeight(), true);
            {
                // The image has its own origin, so the preview is given the picture's bounds, not
                // the tile's. The inner scope ends this context before the image is drawn.
                juce::Graphics pg (picture);
                paintModulatorPreview (pg, picture.getBounds().toFloat(), slot);
            }
            g.setOpacity (0.35f);
            g.drawImageAt (picture, (int) inner.getX(), (int) inner.getY());
            g.setOpacity (1.0f);
        }
        else
            paintModulatorPreview (g, inner, slot);
    }
}
} // namespace Virodad::Rack
