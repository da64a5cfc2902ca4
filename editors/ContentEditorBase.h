#pragma once

#include "editors/IContentEditor.h"

namespace Virodad
{
// What every clip editor keeps alike: its component, title, active flag,
// track colour and playhead.
class ContentEditorBase : public juce::Component, public IContentEditor
{
public:
    void setTitle (const juce::String& t) override { title = t; }
    juce::String getTitle() const override { return title; }
    void setActive (bool a) override
    {
        if (a == active)
            return;
        active = a;
        repaint();
    }
    bool isActive() const override { return active; }
    juce::Component* getComponent() override { return this; }
    void setTrackColour (juce::Colour colour) override
    {
        // Every state change hands the colour again; only a new one needs drawing.
        if (colour == trackColour)
            return;
        trackColour = colour;
        repaint();
    }
    juce::Colour getTrackColour() const noexcept { return trackColour; }
    void setPlayheadPosition (double seconds) override { playheadSeconds = seconds; }
    double getPlayheadPosition() const noexcept { return playheadSeconds; }

protected:
    juce::Colour trackColour;

private:
    juce::String title;
    bool active = false;
    double playheadSeconds = -1.0; // negative: hidden
};
} // namespace Virodad
