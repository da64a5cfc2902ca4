#pragma once

#include "widgets/MixerStyleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Small buttons that draw a vector glyph sized from their smaller side, so
// they stay sharp at any size: zoom-to-fit, plus, pop-out and record-arm.
namespace Virodad
{
// A plus centred (on whole pixels) in the area, its arms sized from the
// area's smaller side; half as opaque when disabled.
void drawPlusGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool enabled);

class ZoomToFitButton : public juce::Button
{
public:
    ZoomToFitButton();
    ~ZoomToFitButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    juce::String getTooltip() override;
};

class PlusGlyphButton : public juce::TextButton
{
public:
    PlusGlyphButton();
    ~PlusGlyphButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

class PopOutGlyphButton : public juce::Button
{
public:
    PopOutGlyphButton();
    ~PopOutGlyphButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Colour idleColour = juce::Colours::white.withAlpha (0.72f);
    juce::Colour hoverColour = juce::Colours::white.withAlpha (0.98f);
};

class RecordArmButton : public MixerStyleButton
{
public:
    RecordArmButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// Also used by the mixer strips for their own arm buttons.
void drawRecordArmButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool armed, bool hover,
                          float cornerSize);

// Glyph sizes: the zoom-to-fit and pop-out glyphs (0 when too small to
// draw) and the plus arm length, from the button's size.
float zoomToFitGlyphSize (int width, int height);
float popOutGlyphSize (int width, int height);
float plusArmLength (int width, int height);
} // namespace Virodad
