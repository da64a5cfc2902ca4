#pragma once

#include "effects/processors/VelocityCurveMidiState.h"
#include "widgets/ModulatableSlotComponent.h"

#include <array>
#include <functional>

// The MIDI monitor's panel: an on-screen keyboard that previews notes, two
// strips that send modulation and pitch bend, keyboard zoom and the raw-data
// list's scrolling. A note or bend held with the mouse is released when the
// panel collapses, hides or is destroyed during the press. Message thread.
class MidiMonitorMidiEffect : public InternalMidiEffectComponent
{
public:
    enum Target
    {
        noTarget = 0,
        modulationTarget = 1,
        pitchBendTarget = 2
    };
    static constexpr int listHeaderHeight = 18, listRowHeight = 14, modStripOption = 22;

    MidiMonitorMidiEffect();
    ~MidiMonitorMidiEffect() override;

    // The view settings saved with the slot: display mode, keyboard zoom and
    // scroll, the preview channel; a view change reports the whole state.
    juce::String getEffectTypeId() const override { return "midi_monitor"; }
    int getPanelWidth() const override { return 380; }
    juce::var getState() const override;
    void setState (const juce::var& state) override;
    juce::var getDefaultState() const override { return MidiMonitorState{}.toVar(); }

    int viewMode = 0; // 0 "Active Notes", 1 "Raw Data"
    juce::ComboBox channelBox;
    float zoom = 1.0f;
    int scrollNote = 0;
    int listScroll = 0, eventCount = 0;
    std::array<float, 128> noteLevels{};
    std::array<int, 128> noteChannels{};
    std::array<float, 17> pitchBendValues{}, modulationValues{}; // index = channel 1..16
    float lastPitchBend = 0.0f, lastModulation = 0.0f;

    std::function<void (int note, bool on, int channel)> onPreviewNote;
    std::function<void (int channel, float value)> onPitchBend, onModulation;
    // The zoom and scroll went into the panel's state.
    std::function<void (float zoom, int firstVisibleNote)> onViewStateChanged;

    struct StripAreas
    {
        juce::Rectangle<int> strip, modulation, pitchBend;
    };
    StripAreas controllerStripAreas() const;
    juce::Rectangle<int> keyboardArea() const;
    juce::Rectangle<int> listArea() const;
    static int visibleNoteRows (float zoom);
    int noteAt (juce::Point<int> p) const; // -1 outside the keys
    void setCollapsed (bool shouldCollapse);

    bool isKeyboardHeld() const noexcept { return keyboardHeld; }
    int getPreviewNote() const noexcept { return previewNote; }
    int getControllerTarget() const noexcept { return controllerTarget; }
    void releaseHeldPreviewNote();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void resized() override;

private:
    void startPreviewNote (int note);
    void applyStripValue (juce::Point<int> p);
    void endControllerDrag();
    void releaseEverythingHeld();
    void limitScroll();
    void paintKeyboard (juce::Graphics&);

    void publishViewState();
    juce::String instanceId = MidiMonitorState{}.instanceId;
    int previewNote = -1, previewChannel = 1;
    bool keyboardHeld = false, controllerDrag = false;
    int controllerTarget = noTarget, controllerChannel = 1;
};
