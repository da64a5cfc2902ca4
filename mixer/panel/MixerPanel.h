#pragma once

#include "browser/TrackPresetManager.h"
#include "engine/metering/EngineMeterBank.h"
#include "mixer/MasterLoudnessFeed.h"
#include "mixer/MixerIntents.h"
#include "mixer/MixerViewModel.h"
#include "mixer/panel/LevelTracker.h"
#include "mixer/panel/MeterPicture.h"
#include "mixer/panel/MixerMappedControl.h"
#include "mixer/panel/MixerStripLayout.h"
#include "widgets/CommandSet.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LoudnessMeterComponent.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>

class HostAudioProcessor;
class TrackPresetSavePopup;
namespace Virodad
{
class SurroundPanContext;
}
namespace VirodadStore
{
class StateStore;
}

// The channel-strip mixer: a scrolling row of track and bus strips, the
// master strip and the loudness column. It draws what the presenter's view
// model says, reads live values from the store, raises every edit as an
// intent, and keeps one controller-mappable control per strip parameter.
// Message thread. The engine is only read (meters, output tap), except the
// loudness analyser it owns and feeds from the output tap.
class MixerPanel : public juce::Component, private Virodad::UiClockedTimer
{
public:
    using ChannelVM = Virodad::Mixer::ChannelVM;
    using Clock = std::function<double()>; // milliseconds

    // The strips (or the master) drawn on one component.
    class Canvas : public juce::Component, public juce::TooltipClient
    {
    public:
        Canvas (MixerPanel& owner, bool isMasterCanvas);
        ~Canvas() override;

        const std::vector<ChannelVM>& visibleChannels();
        juce::Rectangle<int> stripBounds (int index);
        juce::Rectangle<int> addButtonBounds();
        Virodad::Mixer::StripLayout layoutFor (int index);
        // Strip index (or -1) and 0 on a control or outside, 1 on a track's name, 2 on the background.
        std::pair<int, int> hitTestStrip (juce::Point<int> p);
        std::optional<juce::Rectangle<int>> findElementBounds (int trackIndex, const juce::String& element);
        juce::String getTooltip() override;

        void paint (juce::Graphics&) override;
        // One strip: its cached body, then what moves (scope, meters, peak holds).
        void drawStrip (juce::Graphics&, juce::Rectangle<int> strip, const ChannelVM&);
        void drawCollapsedStrip (juce::Graphics&, juce::Rectangle<int> strip, const ChannelVM&, juce::Colour colour);
        // The row's recent waveform, one column per pixel, both sides.
        void drawScope (juce::Graphics&, juce::Rectangle<int> area, const ChannelVM&, juce::Colour colour);

        // Held peaks per row (-1 the master, else the track index): dB, and the
        // millisecond counter at which each side lets go (0: no hold).
        struct PeakHold
        {
            float left = -100.0f, right = -100.0f;
            juce::uint32 leftExpiry = 0, rightExpiry = 0;
            // The holds at millisecond t with these peaks.
            void follow (juce::uint32 t, float peakL, float peakR) noexcept;
        };
        std::map<int, PeakHold> peakHolds;
        // Per row, the parts a meter-only repaint redraws, as last painted;
        // what the meters show on screen (none: not known, the next meter
        // repaint takes their whole areas) and the areas asked for since.
        struct StripRects
        {
            juce::Rectangle<int> meter, readout, scope;
            std::optional<Virodad::Mixer::MeterPicture> shown;
            juce::RectangleList<int> requested;
        };
        std::map<int, StripRects> stripRects;
        bool hasRunningPeakHold() const noexcept;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        // Only the parts of the meters that moved since they were painted.
        void repaintMeterAreas();
        // The whole canvas, known to the meters' record as a full paint.
        void repaintWhole();
        // What the last repaintMeterAreas asked for.
        const juce::RectangleList<int>& getLastMeterRepaint() const noexcept { return lastMeterRepaint; }
        // The row's cached body is drawn again at the next paint.
        void forgetStripBody (int row);
        void beginInlineRename (const ChannelVM& channel, juce::Rectangle<int> nameArea);
        void endInlineRename (bool commit);
        juce::TextEditor* getRenameEditor() const noexcept { return renameEditor.get(); }
        bool isMasterCanvas() const noexcept { return master; }
        int getPaintCount() const noexcept { return paintCount; }
        int getBodyRenderCount() const noexcept { return bodyRenders; }

    private:
        struct Drag
        {
            int pan = -1, fader = -1, trim = -1, delay = -1, send = -1;
            juce::int64 sendTarget = 0;
            juce::int64 pressed = 0; // -1 the master, else the track id
            float startY = 0, startValue = 0, startGain = 0;
        };

        void paintStripBody (juce::Graphics&, const ChannelVM&, const Virodad::Mixer::StripLayout&, juce::Rectangle<int> strip);
        const juce::Image& stripBody (int index, float scale);
        // The cached body of the strip at the rectangle, drawn without the cache
        // for a channel that is not one of this canvas's.
        void drawStripBody (juce::Graphics&, juce::Rectangle<int> strip, const ChannelVM&, const Virodad::Mixer::StripLayout&);
        void refreshGeometry();
        void recordStripRects (const ChannelVM&, const Virodad::Mixer::StripLayout&);
        void drawMeterBars (juce::Graphics&, const ChannelVM&, const Virodad::Mixer::StripLayout&, juce::Colour colour);
        void drawPeakHolds (juce::Graphics&, const ChannelVM&, const Virodad::Mixer::StripLayout&);
        Virodad::Mixer::MeterPicture pictureOf (const ChannelVM&, const Virodad::Mixer::StripLayout&, const PeakHold&) const;
        // Keeps what a paint put on screen when the areas it was asked for
        // cover every change, else forgets it.
        void notePainted (const ChannelVM&, const Virodad::Mixer::StripLayout&);
        void drawBarLetters (juce::Graphics&, const ChannelVM&, const Virodad::Mixer::StripLayout&);
        // "L" or "R" at an expanded (10 px) or collapsed (9 px) bar's foot, drawn
        // once per palette and pixel scale: meter frames only copy them.
        const juce::Image& barLetter (bool collapsed, int side, float scale);
        void drawMarkDots (juce::Graphics&, const ChannelVM&, const Virodad::Mixer::StripLayout&);
        void applyPointer (juce::Point<int> p);
        // 0 none, -1 the master, else the dragged track's id: found again after a rebuild.
        void setPressedChannel (juce::int64 channel) noexcept { drag.pressed = channel; }
        void cancelDrags();
        void resetValueAt (int index, juce::Point<int> p);
        int findPressed();
        void captureGroupStartValues (int trackIndex, bool volumes, bool pans);
        void applyGroupVolumeDelta (float delta);
        void applyGroupPanDelta (float delta);
        void beginGestureTransaction (const juce::String& label);
        void endGestureTransaction();
        bool pressOnStrip (const juce::MouseEvent& e, int index);
        juce::Rectangle<int> toScreen (juce::Rectangle<int> r) const { return localAreaToGlobal (r); }

        MixerPanel& owner;
        const bool master;
        Drag drag;
        std::vector<std::pair<juce::int64, float>> volumeGroup, panGroup;
        bool transactionOpen = false;
        int renameRow = -1;
        juce::int64 renameTrackId = 0;
        std::unique_ptr<juce::TextEditor> renameEditor;
        std::vector<ChannelVM> cache;
        juce::int64 cacheVersion = -1;
        juce::int64 cacheMeterVersion = -1;
        int cacheFilter = -1;
        int paintCount = 0, bodyRenders = 0;
        bool everythingRequested = false;
        juce::RectangleList<int> lastMeterRepaint;
        // Strip positions and layouts, rebuilt with the channel copy or a new height;
        // the strips' bodies (all but the meters) are images keyed on the same
        // plus the palette generation and the pixel scale.
        std::vector<int> stripX;
        std::vector<Virodad::Mixer::StripLayout> layouts;
        struct GeometryKey
        {
            juce::int64 version = -2;
            int height = -1, filter = -1, inputHeight = -1, sendRows = -1;
            bool showScopes = false;
            int fallbacks = -1; // the master's badge flags, which come with the meters
            bool operator== (const GeometryKey&) const = default;
        } geometryKey;
        std::vector<juce::Image> bodies;
        juce::uint64 bodiesGeneration = ~juce::uint64{0};
        float bodiesScale = 0.0f;
        std::array<juce::Image, 4> barLetters;
        juce::uint64 barLettersGeneration = ~juce::uint64{0};
        float barLettersScale = 0.0f;
        // Never shown: it paints the pan knob of every collapsed strip.
        LabeledKnob panStamp;
        // The scope's reused buffers: the history read and its column rectangles.
        std::vector<LevelHistoryEntry> scopeScratch;
        juce::RectangleList<float> scopeRects;
        void paintCollapsedPanKnob (juce::Graphics&, const ChannelVM&, juce::Rectangle<int> knob);
    };

    MixerPanel (HostAudioProcessor& engine, VirodadStore::StateStore& store, const std::array<juce::Colour, 12>& palette);
    // The master's loudness measurement this view shows (shared by the views of its engine).
    const MasterLoudnessFeed& getLoudnessFeed() const noexcept { return *loudnessFeed; }
    ~MixerPanel() override;

    // Filled by the presenter when it attaches; all empty until then.
    std::function<void (const Virodad::Mixer::MixerIntent&)> onIntent;
    std::function<juce::String (int)> getAudioInputLabel;
    std::function<std::vector<std::pair<int, juce::String>>()> getOutputChannelChoices;
    // (input, output) latency of the open audio device in samples.
    std::function<std::pair<int, int>()> getDeviceLatency;
    std::function<void (const juce::String&)> showStatusMessage;
    // The newest `columns` waveform entries of a row (-1 the master), oldest first.
    std::function<void (int row, int columns, std::vector<LevelHistoryEntry>& out)> readLevelHistory;
    Virodad::Mixer::MixerViewModel* viewModel = nullptr;
    std::function<bool()> refreshViewModel;
    // A cheap key of what the view model shows from outside the store; the
    // list is looked at again only when it or the store's state moved.
    std::function<std::uint64_t()> viewModelInputsKey;

    // Read back as the presenter's view inputs.
    int trackTypeFilter = 15;
    bool masterSelected = false;
    bool masterMuteLook = false;
    float savedMasterVolume = 1.0f;
    Virodad::StripMeterMode meterMode = Virodad::StripMeterMode::peak;
    // Set with the shell's computer-keyboard piano: mute, solo and arm keys rest.
    bool typingPiano = false;

    Virodad::Mixer::MixerViewInputs viewInputs() const { return {trackTypeFilter, masterSelected, masterMuteLook}; }
    // A track's icon: its custom icon when that reads, else the default of its kind.
    juce::Image trackIcon (const juce::String& iconFileName, int trackKind);
    // A custom track icon by file name, read once and kept; none for an empty
    // name, and a missing or unreadable file is tried again at the next call.
    juce::Image getCustomIcon (const juce::String& name);
    // Drops the kept custom icons: the next paint reads each file again.
    void clearTrackIconCache() { customIcons.clear(); }
    // Where custom icons are read; empty: the resources folder's "custom_icons".
    juce::File customIconsFolder;

    const std::vector<ChannelVM>& channels();
    void updateCanvasSize();
    // Something the strips show changed outside the store (the track colours):
    // the next paint rebuilds the channel list.
    void refreshChannels();
    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Selection and gestures shared by the canvases and the keys.
    void selectTrack (int index, juce::ModifierKeys mods);
    void selectMaster();
    bool selectAdjacentChannel (int direction);
    void setChannelMinimised (int row, bool minimised);
    std::vector<int> gestureGroup (int trackIndex) const;
    void setMasterVolume (float gain);
    void toggleMasterMute();
    // The panel's own commands, acting while it has the keyboard focus:
    // "mixer.addTrack", "mixer.nudgeVolume", "mixer.nudgePan", "mixer.toggleSolo",
    // "mixer.toggleMute", "mixer.toggleArm".
    Virodad::CommandSet commands;
    // Runs one of them; false when it did nothing.
    bool executeCommand (const juce::String& id, const juce::String& argument = {});

    // "" the panel, "tracks", "lufs", "master[/element]", "track/<index>/<element>".
    std::optional<std::pair<juce::Component*, juce::Rectangle<int>>> resolveUiPath (const juce::String& path);

    // Menus: each is built, then shown asynchronously; its choice is applied
    // by the matching function (tests call them directly). Choices made after
    // the panel is gone, or dismissed menus (0), do nothing.
    juce::PopupMenu makeChannelMenu (int row);
    void applyChannelChoice (int row, juce::int64 trackId, int itemId, juce::Rectangle<int> area);
    // The targets a sends menu offered, in item order: tracks from id 100 and
    // audio-interface outputs (encoded target ids) from id 1000.
    struct SendsMenuTargets
    {
        std::vector<juce::int64> tracks, outputs;
    };
    juce::PopupMenu makeSendsMenu (int trackIndex, SendsMenuTargets& offered);
    void applySendsChoice (juce::int64 sourceTrackId, const SendsMenuTargets& offered, int itemId);
    juce::PopupMenu makeMasterOutputMenu (std::vector<int>& channels);
    juce::PopupMenu makeStripMeterModeMenu() const;
    void applyStripMeterModeChoice (int itemId);
    void showChannelContextMenu (int row, juce::Point<int> screenPoint);
    void showEmptyAreaContextMenu (juce::Point<int> screenPoint);
    // The empty-area item 12 for the all-minimised state its text was made from.
    void applyEmptyAreaChoice (int itemId, bool allMinimisedWhenShown);
    void showSendsMenu (int trackIndex, juce::Rectangle<int> screenArea);
    void showMasterSendsMenu (juce::Rectangle<int> screenArea);
    void showMasterLayoutMenu (juce::Rectangle<int> screenArea);
    void showStripMeterModeMenu (juce::Point<int> screenPoint);
    bool allChannelsMinimised() const;
    // A track's delay trim: "Reset", "Link to controller...", "Set value in ms"
    // and "Set value in samples"; choices name the track by id.
    juce::PopupMenu makeDelayMenu() const;
    void applyDelayChoice (juce::int64 trackId, int itemId);
    void showDelayMenu (int trackIndex, juce::Point<int> screenPoint);
    // The numeric input for a track's trim, in milliseconds or samples; the
    // answer is clamped to 0..96000 samples and names the track by the id it
    // had when the input opened.
    struct DelayTextInput
    {
        int trackIndex = -1;
        juce::int64 trackId = 0;
        bool milliseconds = true;
        juce::String title, prompt, initialText;
        double step = 1.0, sampleRate = 1.0;
        int decimals = 0;
    };
    DelayTextInput makeDelayTextInput (int trackIndex, bool milliseconds) const;
    void applyDelayText (const DelayTextInput& input, const juce::String& text) const;
    void showDelayTextInput (int trackIndex, bool milliseconds);
    bool showScopes = false;

    // The track preset form for a track, wired to check its answers and save
    // them; showTrackPresetSavePopup launches it in a call-out box at the anchor.
    std::unique_ptr<TrackPresetSavePopup> makeTrackPresetSavePopup (int trackIndex);
    void showTrackPresetSavePopup (int trackIndex, juce::Rectangle<int> screenAnchor);
    // The surround panner of a track, its automation recorded through the
    // intents and its live values read from the engine track; makeSurroundPanContext
    // builds it, showSurroundPanPopup launches it in a call-out box at the area.
    std::unique_ptr<Virodad::SurroundPanContext> makeSurroundPanContext (int trackIndex);
    void showSurroundPanPopup (int trackIndex, juce::Rectangle<int> screenArea);
    // Writes the preset of the track with that id, asking first when the file
    // exists; a failed write is logged and shown in the status line.
    void saveTrackPreset (juce::int64 trackId, const juce::String& name, const juce::String& category,
                          const juce::StringArray& tags, const juce::String& description);
    // Where track presets go; empty: the user's track preset folder.
    juce::File trackPresetsFolder;
    // The presets "Load preset..." offers, read when the channel menu opens.
    std::vector<Virodad::TrackPresetManager::PresetEntry> listTrackPresets() const;
    void showTrackPresetPicker (juce::int64 trackId, juce::Rectangle<int> screenArea);
    std::vector<Virodad::TrackPresetManager::PresetEntry> channelMenuPresets;

    void clockTick();
    void pollMeters();
    void publishMeterLevels();
    void clearClipLatches (int key);

    // Whether the row's automation holds points for the id (-1 the master).
    bool hasAutomation (int row, const juce::String& parameterId) const;
    // What a strip marks beside its fader and pan: a controller link (a dot in
    // the secondary accent) and automation (a dot in the tertiary accent).
    enum StripMark : std::uint8_t
    {
        volumeLinked = 1,
        panLinked = 2,
        volumeAutomated = 4,
        panAutomated = 8
    };
    std::uint8_t stripMarksOf (int row) const;

    MixerMappedControl* findVolumeControl (int row);
    MixerMappedControl* findPanControl (int row);
    // The control a strip's panner drives: the azimuth on a surround track.
    MixerMappedControl* findPannerControl (int row, bool surround);
    MixerMappedControl* findInputGainControl (int trackIndex);
    MixerMappedControl* findSendControl (int row, juce::int64 target);
    MixerMappedControl* findInsertControl (int row, int slot);
    size_t mappedControlCount() const;

    void setClock (Clock newClock) { clock = std::move (newClock); }
    // Test hooks: read-only counters.
    int getFullRepaintCount() const noexcept { return fullRepaints; }
    int getMeterRepaintCount() const noexcept { return meterRepaints; }
    // How often the presenter was asked to bring the view model up to date.
    int getViewModelRefreshCount() const noexcept { return viewModelRefreshes; }
    const Virodad::Mixer::StripMetrics& stripMetrics() const noexcept { return metrics; }
    Canvas& getStripsCanvas() noexcept { return stripsCanvas; }
    Canvas& getMasterCanvas() noexcept { return masterCanvas; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    LoudnessMeterComponent& getLoudnessMeter() noexcept { return loudnessMeter; }

    void sendIntent (const Virodad::Mixer::MixerIntent& intent) const
    {
        if (onIntent)
            onIntent (intent);
    }

private:
    friend class Canvas;
    void timerCallback() override { clockTick(); }
    void updateMappedControls();
    void wireCcUndoGroup (MixerMappedControl& control, const juce::String& label);
    void registerMixerCommands();
    void updateStripMetrics();
    // Looks again only when the project, the view model or some control's
    // links changed; a strip whose marks changed has its cached body redrawn.
    bool refreshStripMarks();
    double nowMs() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }
    void writeTrackPreset (juce::int64 trackId, const juce::String& name, const juce::String& category,
                           const juce::StringArray& tags, const juce::String& description);
    void status (const juce::String& text) const
    {
        if (showStatusMessage)
            showStatusMessage (text);
    }
    void nudgeVolume (const juce::String& argument, bool& handled);
    void nudgePan (const juce::String& argument, bool& handled);
    int firstSelectedTrack() const;

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    Clock clock;
    bool viewModelDirty = true;
    // Set by the store's listener, on whatever thread dispatched, and taken by
    // channels(); shared so that a listener copy still running after the
    // panel unsubscribed writes into a live flag (freed with the last copy).
    std::shared_ptr<std::atomic<bool>> stateMoved = std::make_shared<std::atomic<bool>> (true);
    int stateListener = 0;
    std::uint64_t seenInputsKey = 0;
    int viewModelRefreshes = 0;
    juce::int64 mappedControlsVersion = -1;
    int selectionAnchor = -1;
    struct ChannelMeters
    {
        LevelTracker left, right;
        unsigned seen = 0;
        int shownTenths = std::numeric_limits<int>::min(); // the peak text's value
    };
    std::map<int, ChannelMeters> meters;
    unsigned pollCount = 0;
    double lastSignalMs = 0;
    juce::int64 seenVersion = -1;
    std::uint64_t meterHash = 0, seenMeterHash = 0;
    double lastFullRepaintMs = -1.0e9;
    int pendingRepaint = 2;
    int tickCount = 0;
    int fullRepaints = 0, meterRepaints = 0;
    Virodad::Mixer::StripMetrics metrics;
    struct MetricsKey
    {
        juce::int64 version = -1;
        int stripsHeight = -1, masterHeight = -1, filter = -1;
        bool showScopes = false;
        bool operator== (const MetricsKey&) const = default;
    } metricsKey;

    juce::Viewport viewport;
    Canvas stripsCanvas{*this, false};
    Canvas masterCanvas{*this, true};
    // The master's loudness, measured once for every mixer view.
    std::shared_ptr<MasterLoudnessFeed> loudnessFeed;
    LoudnessMeterComponent::Source loudnessSource;
    LoudnessMeterComponent loudnessMeter;
    MixerMappedControl masterVolumeControl, masterPanControl;
    std::map<int, MixerMappedControl> trackVolumeControls, trackPanControls, trackSurroundAzimuthControls,
        trackLatencyControls, trackInputGainControls;
    std::map<int, std::map<juce::int64, MixerMappedControl>> trackSendControls;
    std::map<int, std::map<int, MixerMappedControl>> trackInsertControls;
    std::map<int, MixerMappedControl> masterInsertControls;
    std::map<juce::String, juce::Image> customIcons;
    std::map<int, std::uint8_t> stripMarks;
    juce::uint64 marksStateEpoch = ~juce::uint64{0};
    juce::uint32 marksLinksGeneration = ~juce::uint32{0};
    juce::int64 marksVersion = -2;
    // Insert power on and off, monitor on and off.
    std::array<juce::Image, 4> stripImages;
    // By track kind: instrument, audio, drums, bus.
    std::array<juce::Image, 4> defaultTrackIcons;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerPanel)
};
