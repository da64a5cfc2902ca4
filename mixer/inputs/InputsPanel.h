#pragma once

#include "engine/metering/EngineMeterBank.h"
#include "mixer/panel/MixerMappedControl.h"
#include "widgets/UiFrameClock.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>

class HostAudioProcessor;

namespace Virodad::InputsModel
{
// One shown input: its device channel (its identity), its engine input
// (meters, trims, listen mask; the engine serves 0..31) and its name, the key
// under which the shell keeps its name, colour and trim.
struct StripInfo
{
    int channel = 0;
    int engineIndex = 0;
    juce::String name;
};

// One audio track listening to an input; side 0 the whole input, 1 the left
// of a stereo pair, 2 the right.
struct TrackUse
{
    int trackIndex = 0;
    juce::String name;
    juce::uint32 colour = 0;
    int side = 0;
    bool armed = false, monitor = false, autoInput = false;
    bool operator== (const TrackUse&) const = default;
};

using TrackUses = std::map<int, std::vector<TrackUse>>;
} // namespace Virodad::InputsModel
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
    struct StripLayout
    {
        Virodad::InputsModel::StripInfo input;
        juce::Rectangle<int> bounds, nameArea, peakArea, scopeArea, meterArea, trimArea, levelTextArea, trimTextArea,
            monitorButton, addTrackButton, colourBar, moreArea;
        std::vector<std::pair<juce::Rectangle<int>, int>> trackChips;
        int hiddenTrackCount = 0;
    };

    class Canvas : public juce::Component
    {
    public:
        explicit Canvas (InputsPanel& p) : panel (p) {}
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        void paintStrip (juce::Graphics&, const StripLayout&);
        InputsPanel& panel;
    };

    InputsPanel (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                 const std::array<juce::Colour, 12>& trackColours, juce::AudioDeviceManager& devices);
    ~InputsPanel() override;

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
    juce::Colour stripAccentColour (const StripLayout&) const;
    juce::PopupMenu makeCreateTrackMenu (size_t stripIndex) const;
    void beginInlineRename (size_t stripIndex);
    void endInlineRename (bool commit);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Read-only views for tests.
    const std::vector<StripLayout>& getStripLayouts() const noexcept { return stripLayouts; }
    const juce::String& getDeviceLine() const noexcept { return deviceLine; }
    MixerMappedControl* findTrimControl (int channel);
    Canvas& getCanvas() noexcept { return canvas; }
    juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }

private:
    friend class Canvas;
    void timerCallback() override { clockTick(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshDevice(); }
    void rebuildTrimControls();
    void reloadInputLabels();
    void layoutStrips();
    Virodad::InputsModel::TrackUses currentTrackUses() const;
    const Virodad::InputsModel::StripInfo* findInput (int channel) const;
    float engineTrim (const Virodad::InputsModel::StripInfo&) const;

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    const std::array<juce::Colour, 12>& trackColours;
    juce::AudioDeviceManager& devices;
    juce::Viewport viewport;
    Canvas canvas{*this};
    juce::TextButton resetPeaksButton{"Reset peaks"}, resetInputsButton{"Reset inputs"}, devicePanelButton{"Device panel..."};
    std::vector<Virodad::InputsModel::StripInfo> shownInputs;
    Virodad::InputsModel::TrackUses trackUses;
    std::map<int, MixerMappedControl> trimControls;
    std::map<int, juce::String> inputNames;
    std::map<int, juce::uint32> inputColours;
    std::vector<StripLayout> stripLayouts;
    std::unique_ptr<juce::TextEditor> renameEditor;
    juce::String renameKey;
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
