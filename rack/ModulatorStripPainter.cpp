#include "rack/ModulatorStripPainter.h"

#include "rack/ModulatorStepShapes.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Rack
{
namespace
{
void drawKindGlyph (juce::Graphics& g, const RackSlotStyle::ModulatorSlot& slot, juce::Rectangle<float> r)
{
    using namespace RackSlotStyle;
    juce::Path p;
    switch (slot.type)
    {
        case Oscillator:
            for (int i = 0; i <= 16; ++i)
            {
                const float x = r.getX() + r.getWidth() * (float) i / 16.0f;
                const float y = r.getCentreY()
                                - r.getHeight() * 0.4f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 16.0f);
                if (i == 0)
                    p.startNewSubPath (x, y);
                else
                    p.lineTo (x, y);
            }
            break;
        case Envelope:
            p.startNewSubPath (r.getX(), r.getBottom());
            p.lineTo (r.getX() + r.getWidth() * 0.2f, r.getY());
            p.lineTo (r.getX() + r.getWidth() * 0.45f, r.getY() + r.getHeight() * 0.4f);
            p.lineTo (r.getX() + r.getWidth() * 0.75f, r.getY() + r.getHeight() * 0.4f);
            p.lineTo (r.getRight(), r.getBottom());
            break;
        case MidiController:
            g.drawFittedText ("CC", r.toNearestInt(), juce::Justification::centred, 1);
            return;
        case StepSequencer:
            drawStepBars (g, r, slot.steps.data(), juce::jmin (slot.stepCount, 8), {false, 1.0f, false, -1});
            return;
        default: return;
    }
    g.strokePath (p, juce::PathStrokeType (1.5f));
}
} // namespace

void paintModulatorStrip (juce::Graphics& g, const ModulatorStripGeometry& geometry,
                          const RackSlotStyle::ModulatorSlots& slots, float animationPhase, int hoverSlot,
                          int connectionModeSlot, int scrollOffset)
{
    const auto& palette = ThemePalette::instance();
    const auto strip = geometry.stripBounds().toFloat();
    g.setColour (palette.rack.bottom.darker (0.3f));
    g.fillRoundedRectangle (strip.expanded (2.0f, 0.0f), 4.0f);

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (geometry.stripBounds());
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    for (int i = 0; i < ModulatorStripGeometry::slotCount; ++i)
    {
        const auto& slot = slots[(size_t) i];
        const auto button = geometry.buttonBounds (i, scrollOffset).toFloat().reduced (0.5f);
        const bool configured = slot.type != RackSlotStyle::None;
        auto face = configured ? palette.button.background : palette.button.backgroundIdle;
        if (i == hoverSlot)
            face = palette.button.backgroundHover;
        if (slot.selected)
            face = palette.button.backgroundDown;
        g.setColour (face);
        g.fillRoundedRectangle (button, 4.0f);
        const bool connecting = i == connectionModeSlot;
        g.setColour (connecting ? palette.accent.primary : slot.selected ? palette.accent.secondary : palette.button.border);
        g.drawRoundedRectangle (button, 4.0f, connecting ? 2.0f : 1.0f);

        const auto inner = button.reduced (7.0f);
        if (!configured)
        {
            g.setColour (palette.text.muted);
            g.drawText ("+", button, juce::Justification::centred, false);
            continue;
        }
        g.setColour ((slot.disabled ? palette.text.muted : palette.accent.primary).withAlpha (slot.disabled ? 0.5f : 1.0f));
        drawKindGlyph (g, slot, inner);
        if (!slot.connections.empty() && !slot.disabled)
        {
            const float pulse = 0.55f + 0.45f * std::sin (animationPhase);
            g.setColour (palette.accent.tertiary.withAlpha (pulse));
            g.fillEllipse (button.getRight() - 7.0f, button.getY() + 3.0f, 4.0f, 4.0f);
        }
    }
}
} // namespace Virodad::Rack
