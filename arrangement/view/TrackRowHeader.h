#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header of one arrangement row as far as the timeline needs it: colour
// strip, name, kind, mute and solo. Painted, no children; presses leave
// through the callbacks. Message thread.
class TrackRowHeader : public juce::Component
{
public:
    struct State
    {
        juce::String name;
        juce::Colour colour;
        int kind = 0; // 0 instrument, 1 audio, 2 drums, 3 bus
        bool solo = false, mute = false, selected = false, dimmed = false, collapsed = false;
        bool operator== (const State&) const = default;
    };

    TrackRowHeader (int trackIndex, bool isMaster);

    int trackIndex = 0;
    const bool isMaster;

    void setState (const State& s);
    const State& getState() const { return state; }

    std::function<void (int track, juce::ModifierKeys)> onSelect;
    std::function<void (int track, bool solo)> onSoloChanged;
    std::function<void (int track, bool mute)> onMuteChanged;
    std::function<void (int track, bool collapsed)> onCollapseChanged;

    juce::Rectangle<int> muteButtonBounds() const;
    juce::Rectangle<int> soloButtonBounds() const;
    juce::Rectangle<int> collapseButtonBounds() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    State state;
};
