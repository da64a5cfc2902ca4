#pragma once

#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The envelope display of the instrument panels: attack, decay, sustain and
// release drawn over a fixed hold, the segment of the knob under the mouse
// highlighted, with a section title that may switch the envelope out. The
// owner writes the values and repaints when one changed. Message thread.
class ADSRVisualizer : public Virodad::MutedVisualizerComponent, public juce::SettableTooltipClient
{
public:
    ADSRVisualizer();
    ~ADSRVisualizer() override;

    // Watches the four knobs (or their children) for hover and drags; null detaches.
    void attachSliders (juce::Component* attack, juce::Component* decay, juce::Component* sustain,
                        juce::Component* release);
    void updateHighlight();

    // Sets the values; repaints only when one changed.
    void setValues (float attack, float decay, float sustain, float release, bool inverted);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;
    void paintContent (juce::Graphics&) override;
    juce::String getTooltip() override;

    float attack = 0.01f, decay = 0.3f, sustain = 0.7f, release = 0.3f;
    bool inverted = false;
    Virodad::SectionTitleLabel::Style title{this};
    juce::Colour colour;
    float hueOffset = 0.0f;
    bool followsTheme = true;
    int highlightedSegment = -1;

private:
    struct HighlightWatcher : juce::MouseListener
    {
        explicit HighlightWatcher (ADSRVisualizer& d) : display (d) {}
        void mouseEnter (const juce::MouseEvent&) override { display.updateHighlight(); }
        void mouseExit (const juce::MouseEvent&) override { display.updateHighlight(); }
        void mouseDown (const juce::MouseEvent&) override { display.updateHighlight(); }
        void mouseDrag (const juce::MouseEvent&) override { display.updateHighlight(); }
        void mouseUp (const juce::MouseEvent&) override { display.updateHighlight(); }
        ADSRVisualizer& display;
    };
    void updateCursor();

    HighlightWatcher watcher{*this};
    std::array<juce::Component::SafePointer<juce::Component>, 4> attached;
};

// The envelope plot: themed panel, glowing path and fading fill, the given
// segment (0 attack, 1 decay, 2 sustain, 3 release) highlighted.
void drawAdsrEnvelope (juce::Graphics& g, juce::Rectangle<float> area, float attack, float decay, float sustain,
                       float release, juce::Colour colour, bool inverted, int highlight);
void drawEnvelopeSegmentHighlight (juce::Graphics& g, juce::Rectangle<float> area, float x1, float x2,
                                   juce::Colour colour);
void drawEnvelopeSustainHandle (juce::Graphics& g, juce::Rectangle<float> area, float x, float y, juce::Colour colour);
