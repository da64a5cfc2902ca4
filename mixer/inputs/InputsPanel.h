#pragma once

#include "engine/metering/EngineMeterBank.h"
#include "mixer/inputs/InputTrackUses.h"
#include "mixer/panel/MixerMappedControl.h"
#include "widgets/UiFrameClock.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>

class HostAudioProcessor;

namespace VirodadStore
{
class StateStore;
}

// The audio interface's inputs: one strip per input channel with its name,
// colour, level meter with held peak and clip light, scrolling waveform,
// trim fader (-24..+24 dB), monitoring switch, the audio tracks recording
// from it and a button that makes one. Dispatches no store action: it writes
// only the listen mask and the input trims to the engine and reports every
// other change through its callbacks. Message thread.
class InputsPanel : public juce::Component, private Virodad::UiClockedTimer, private juce::ChangeListener
{
public:
    // One laid-out strip, in canvas coordinates.
    struct StripLayout
    {
        Virodad::InputsModel::StripInfo input;
        juce::Rectangle<int> bounds, nameArea, peakClickArea, peakArea, scopeArea, meterArea, trimArea, levelTextArea,
            trimTextArea, monitorButton, addTrackButton, colourBar, moreArea;
        std::vector<std::pair<juce::Rectangle<int>, int>> trackChips; // (area, track index)
        int hiddenTrackCount = 0;
    };

    // Draws the strips and takes every gesture on them; the drag and rename
    // state lives in the panel.
    class Canvas : public juce::Component
    {
    public:
        explicit Canvas (InputsPanel& p) : panel (p) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        InputsPanel& panel;
    };

    InputsPanel (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                 const std::array<juce::Colour, 12>& trackColours, juce::AudioDeviceManager& devices);
    ~InputsPanel() override;

    // "key" is the input's StripInfo name.
    std::function<void (int trackIndex)> onTrackClicked;
    std::function<void (int trackIndex, juce::Rectangle<int> screenArea)> onTrackMenuRequested;
    std::function<void (int channel, bool stereo)> onCreateTrack;
    std::function<void (const juce::String& key, float dB, bool final)> onTrimChanged;
    std::function<juce::String (const juce::String& key)> getInputName;
    std::function<void (const juce::String& key, const juce::String& newName)> onInputRenamed;
    std::function<juce::uint32 (const juce::String& key)> getInputColour;
    std::function<void (const juce::String& key, juce::uint32 argb)> onInputColourChanged;
    std::function<void()> onResetInputs;

    void refreshDevice();
    void refreshInputLabels();
    void setInputTrim (int channel, float dB, bool final);
    void clockTick();

    juce::String displayNameFor (const StripLayout&) const;
    juce::String menuLabelFor (const StripLayout&) const;
    juce::Colour stripAccentColour (const StripLayout&) const;
    juce::Colour stripPanelColour (const StripLayout&) const;

    void beginInlineRename (const StripLayout&);
    void endInlineRename (bool commit);
    void showColourPicker (const Virodad::InputsModel::StripInfo&, juce::Rectangle<int> screenArea);
    void showCreateTrackMenu (const StripLayout&);
    // The "+ Track" menu's items: 1 mono, 2 stereo with the next channel.
    juce::PopupMenu makeCreateTrackMenu (const StripLayout&) const;

    void paintStrips (juce::Graphics&);
    void drawInputScope (juce::Graphics&, const StripLayout&);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Read-only views for tests.
    const std::vector<StripLayout>& getStripLayouts() const noexcept { return stripLayouts; }
    const juce::String& getDeviceLine() const noexcept { return deviceLine; }
    MixerMappedControl* findTrimControl (int channel);
    Canvas& getCanvas() noexcept { return canvas; }
    juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }
    juce::TextButton& getResetPeaksButton() noexcept { return resetPeaksButton; }

private:
    friend class Canvas;
    void timerCallback() override { clockTick(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshDevice(); }
    void rebuildTrimControls();
    void reloadInputLabels();
    void layoutStrips();
    const Virodad::InputsModel::StripInfo* findInput (int channel) const;
    const StripLayout* findStrip (int channel) const;
    float engineTrim (const Virodad::InputsModel::StripInfo&) const;
    bool isMonitored (const Virodad::InputsModel::StripInfo&) const;
    void paintStrip (juce::Graphics&, const StripLayout&);
    juce::Colour trackUseColour (const Virodad::InputsModel::TrackUse&) const;

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    const std::array<juce::Colour, 12>& trackColours;
    juce::AudioDeviceManager& devices;
    juce::Viewport viewport;
    Canvas canvas{*this};
    juce::TextButton resetPeaksButton, resetInputsButton, devicePanelButton;
    juce::Image monitorOnImage, monitorOffImage;
    std::vector<Virodad::InputsModel::StripInfo> shownInputs;
    Virodad::InputsModel::TrackUses trackUses;
    std::map<int, MixerMappedControl> trimControls;
    std::map<int, juce::String> inputNames;
    std::map<int, juce::uint32> inputColours;
    std::vector<StripLayout> stripLayouts;
    std::unique_ptr<juce::TextEditor> renameEditor;
    juce::String renameKey, renameOriginal;
    int dragInputId = -1, dragStartY = 0;
    float dragStartTrim = 0.0f;
    juce::String deviceLine;
    std::vector<InputHistoryEntry> scopeScratch;
    std::array<float, 32> meterLevels{}, meterHeld{};
    std::array<std::uint8_t, 32> meterClip{};
    int meterCount = 0;
    int tickCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InputsPanel)
};
