#pragma once

#include "mixer/MixerIntents.h"
#include "mixer/MixerViewModel.h"
#include "mixer/panel/MixerMappedControl.h"
#include "mixer/visual/LevelGhosts.h"
#include "mixer/visual/MixAnalysis.h"
#include "mixer/visual/PuckNameLayout.h"
#include "mixer/visual/VisualMixerGeometry.h"
#include "mixer/MasterLoudnessFeed.h"
#include "widgets/LoudnessMeterComponent.h"
#include "widgets/ThemedButtons.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class HostAudioProcessor;
namespace VirodadStore
{
class StateStore;
}

// The visual mixer: every track as a puck on a pan-by-volume plot, or in a
// room (pan across, spectral centre up, level as nearness) seen by one of
// four cameras, with the master strip at the right. Edits leave as mixer
// intents; the panel itself only opens and closes undo groups around a
// gesture or a controller run. Message thread. The engine is read through
// its meters and the analysis tap (armed only while the room or pan energy
// is shown) and written only through the stereo width table. Owns the
// per-track controls that controller links drive and the set of tracks
// hidden from the views (neither is saved).
class VisualMixerPanel : public juce::Component, public juce::TooltipClient, private Virodad::UiClockedTimer
{
public:
    using ChannelVM = Virodad::Mixer::ChannelVM;
    class MasterStrip; // MasterStrip.h
    static constexpr int masterStripWidth = 209; // the strip's 109 and the loudness meter's 100
    static constexpr int historyLength = TrackGhostTrail::historyLength;
    static constexpr int analysesPerTick = 8;

    using GhostTrail = TrackGhostTrail;
    static constexpr int repaintTicks = 360; // 12 s at 30 Hz after the last sign of life

    VisualMixerPanel (HostAudioProcessor& engine, VirodadStore::StateStore& store);
    // The master's loudness measurement this view shows (shared by the views of its engine).
    const MasterLoudnessFeed& getLoudnessFeed() const noexcept { return *loudnessFeed; }
    ~VisualMixerPanel() override;

    // Filled by the presenter when it attaches.
    std::function<void (const Virodad::Mixer::Intent&)> onIntent;
    Virodad::Mixer::MixerViewModel* channelSource = nullptr;
    std::function<bool()> refreshChannels;

    void setCameraMode (int mode); // 0 the volume plot, 1 "Front", 2 "Top", 3 "Side", 4 "Orbit"
    int getCameraMode() const noexcept { return cameraMode; }
    // Read by tests: where the room camera looks now.
    Virodad::VisualMixer::Camera getCamera() const noexcept { return camera; }
    void setPanEnergyShown (bool shown);
    // Off: the trails and the master marker stop and vanish; the track meters keep following.
    void setGhostsShown (bool shown);
    // The guide drawn in the room view: a profile index of MixGuideProfiles (0 none), as the
    // guide menu picks it; the same profile again changes nothing.
    void setGuideProfile (int index);
    int getGuideProfile() const noexcept;
    const juce::String& getGuideId() const noexcept { return guideId; }
    float getGuideOpacity() const noexcept { return guideOpacity; }
    // Bit n set: tracks of kind n are shown and listed.
    void setTrackKindFilter (juce::uint32 mask);

    // Geometry, local coordinates.
    juce::Rectangle<int> plotBounds() const;
    std::optional<juce::Rectangle<int>> puckBounds (juce::int64 trackId); // tests' probe of the flat plot
    juce::int64 puckAt (juce::Point<float> p);
    // Room view: the nearest puck within reach of the point (0 none).
    juce::int64 roomPuckAt (juce::Point<float> p);
    // Positions of the shown tracks whose puck squares overlap the rectangle, in list order.
    std::vector<int> pucksInRectangle (juce::Rectangle<int> r);
    // The chips and the width row of the plot (empty where they do not fit or do not apply).
    juce::Rectangle<int> modeChipBounds() const;
    juce::Rectangle<int> panEnergyChipBounds() const;
    juce::Rectangle<int> widthRowBounds() const;
    juce::Rectangle<int> resetChipBounds() const;
    float widthSliderValueAt (float x) const;
    bool isLassoActive() const noexcept { return lasso.active; }
    bool isPanEnergyShown() const noexcept { return panEnergyShown; }
    bool areGhostsShown() const noexcept { return levelGhosts.ghostsMode != 0; }
    // The strip meter mode (0 "Peak", 1 "Peak + RMS", 2 "VU"): the secondary readings of the meters.
    void setMeterMode (int mode);
    int getMeterMode() const noexcept { return levelGhosts.meterMode; }
    MasterStrip& getMasterStrip() noexcept { return *masterStrip; }
    LoudnessMeterComponent& getLoudnessMeter() noexcept { return loudnessMeter; }

    // A track's measurement as text (tooltips), and frequencies as the readout writes them.
    juce::String trackInfoText (const ChannelVM& c) const;
    static juce::String formatFrequency (float hz);
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<float> p);

    // Widths and taps.
    void setWidthForSelectedTracks (float width);
    void pushTrackWidthsToEngine();
    void updateAnalysisTaps (bool showing);
    const std::map<juce::int64, float>& getWidthOverrides() const noexcept { return widthOverrides; }
    void resetAllWidths();

    // One controller value for the pan (-1..1) or volume (0..2) of the track
    // at engine slot `trackIndex`: the setter of that track's mapped control.
    // The control's run (values until 250 ms of quiet) is one undo group.
    void applyControllerValue (int trackIndex, bool pan, float value);

    // Controls that controller links drive, by engine slot (VisualMixerControls.cpp).
    void updateTrackMappedControls();
    MixerMappedControl* trackVolumeControl (int trackIndex);
    MixerMappedControl* trackPanControl (int trackIndex);
    MixerMappedControl& getMasterVolumeControl() noexcept;
    MixerMappedControl& getMasterPanControl() noexcept;
    std::optional<juce::int64> trackIdAtIndex (int trackIndex);

    // The guide, puck and analysis settings menus (VisualMixerMenus.cpp). The
    // make and handle halves are apart so the items can be read without a screen.
    void showGuideMenu();
    void showPuckContextMenu (int trackIndex, juce::Point<int> screenPoint);
    void showAnalysisSettingsMenu (juce::Point<int> screenPoint);
    // The volume plot's door into the room view (no other gesture reaches it).
    void showViewMenu (juce::Point<int> screenPoint);
    juce::PopupMenu makeGuideMenu() const;
    juce::PopupMenu makePuckContextMenu() const;
    juce::PopupMenu makeAnalysisSettingsMenu() const;
    juce::PopupMenu makeViewMenu();
    void handleGuideMenuResult (int result);
    void handlePuckMenuResult (juce::int64 trackId, int result);
    void handleAnalysisSettingsResult (int result);
    // The program's settings, shared with every other visual mixer.
    const Virodad::VisualMixer::MixAnalysisSettings& getAnalysisSettings() const noexcept { return Virodad::VisualMixer::mixAnalysisSettings(); }
    int getWindowOrder() const noexcept { return windowOrder; }
    int getUpdateInterval() const noexcept { return updateInterval; }
    int getRangeSetting() const noexcept { return rangeSetting; }
    int getBandSetting() const noexcept { return bandSetting; }
    // The room's last name layout: each puck's square with its name's width, nearest first, and where each name went.
    const std::vector<Virodad::VisualMixer::PuckName>& getRoomNamePucks() const noexcept { return roomLaidOutNames; }
    const std::vector<juce::Rectangle<int>>& getRoomNameAreas() const noexcept { return roomNameAreas; }
    bool isVerticalDragInverted() const noexcept { return invertVerticalDrag; }

    // Visibility of tracks in both views (VisualMixerVisibility.cpp).
    void showTrackVisibilityPopup();
    void setTracksVisible (const std::vector<juce::int64>& ids, bool visible);
    void setTrackVisible (juce::int64 trackId, bool visible);
    bool isTrackHidden (juce::int64 trackId) const { return hiddenTrackIds.count (trackId) != 0; }
    void updateTracksButtonCaption();
    void pruneHiddenTracks();
    juce::Button& getGuideButton() noexcept { return guideButton; }
    juce::Button& getTracksButton() noexcept { return tracksButton; }
    // The popup opened last while its call-out is up (test hook).
    juce::Component* getOpenVisibilityPopup() const { return openPopup.getComponent(); }

    // The tick: view model, analyses (a few tracks per tick), ghosts, meters, camera, widths, taps.
    void timerCallback() override;
    void tick (double nowMs, bool showing);
    // A track's measurement as the views draw it, with its freshness.
    struct TrackAnalysisSlot
    {
        Virodad::VisualMixer::TrackMixAnalysis analysis;
        Virodad::VisualMixer::MixAnalysisResult displayed;
        bool stale = true;
        float fade = 1.0f;
        int ringSlot = -1; // the engine slot whose tap it reads
        juce::uint64 lastReadPosition = 0, readyPosition = 0, lastSeenWritePosition = 0;
        double lastWriteChangeSeconds = -1.0;
    };
    const TrackAnalysisSlot* findTrackAnalysis (juce::int64 trackId) const;
    const Virodad::VisualMixer::MixAnalysisResult* analysisOf (juce::int64 trackId) const; // tests' probe
    int getAnalysisCount() const noexcept { return analysisCount; }
    const GhostTrail* ghostOf (int trackIndex) const { return levelGhosts.find (trackIndex); }
    const LevelGhosts& getLevelGhosts() const noexcept { return levelGhosts; }
    // Ticks left before an idle panel stops painting, and the areas the last tick asked to repaint.
    int getRepaintBudget() const noexcept { return repaintBudget; }
    const juce::RectangleList<int>& getLastTickRepaint() const noexcept { return lastTickRepaint; }
    bool didLastTickRepaintStrip() const noexcept { return lastTickRepaintedStrip; }
    // Energy by pan, left to right: the master's, and the one selected track's while exactly one is.
    using PanEnergy = std::array<float, Virodad::VisualMixer::panEnergyBins>;
    const PanEnergy& getMasterPanEnergy() const noexcept { return masterPanEnergy; }
    const PanEnergy* getSelectedTrackPanEnergy() const noexcept { return selectedCurveValid ? &selectedTrackPanEnergy : nullptr; }
    bool isGestureOpen() const noexcept { return gestureOpen; }
    int getPaintCount() const noexcept { return paintCount; }
    int getPuckRenderCount() const noexcept { return puckRenders; }
    int getRoomSpriteRenderCount() const noexcept { return roomSpriteRenders; }
    int getRoomLayerRenderCount() const noexcept { return roomLayerRenders; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // On a puck of the volume plot: back to the centre at unity gain, one undo step.
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void focusLost (FocusChangeType) override;

    // Ends a puck, room, lasso or width drag and closes its undo group.
    void endGesture();

private:
    enum class DragKind
    {
        none,
        puck,
        pucks,
        room,
        lasso,
        width,
        master // on the master strip, which ends it through the panel
    };
    struct Lasso
    {
        bool active = false;
        juce::Point<float> start, end;
        std::vector<int> base;
    } lasso;
    struct MovedTrack
    {
        juce::int64 trackId = 0;
        float pan = 0.0f, gain = 1.0f;
    };
    std::vector<MovedTrack> movedTracks;
    float anchorPan = 0.0f, anchorGain = 1.0f;
    juce::Point<float> pressPoint;
    int pendingClick = -1;
    std::vector<int> storeSelection() const;
    int positionOf (juce::int64 trackId) const;
    void sendSelection (const std::vector<int>& positions);
    bool applySelectionModifiers (int at, const juce::MouseEvent& e);
    void pressPuck (const ChannelVM& c, const juce::MouseEvent& e);
    void moveSelectedPucks (float pan, float gain);
    bool pressRoom (const juce::MouseEvent& e);

    const std::vector<ChannelVM>& getChannels();
    // Within a tick or a paint the model is refreshed once, at the first look: its
    // signature walks the whole project, and every step of a frame looks again.
    struct ModelPin
    {
        explicit ModelPin (VisualMixerPanel& p) : panel (p)
        {
            panel.getChannels();
            ++panel.modelPins;
        }
        ~ModelPin() { --panel.modelPins; }
        VisualMixerPanel& panel;
    };
    int modelPins = 0;
    const ChannelVM* channelOf (juce::int64 trackId);
    const ChannelVM* masterChannel();
    bool kindShown (const ChannelVM& c) const { return ((kindFilter >> (juce::uint32)c.trackType) & 1u) != 0; }
    bool isTrackShown (const ChannelVM& c) const { return !c.isMaster && kindShown (c) && hiddenTrackIds.count (c.trackId) == 0; }
    void wireCcUndoGroup (MixerMappedControl& control, const juce::String& label);
    void layoutButtons();
    void updateGuideButtonCaption();
    void resetAnalysis();
    void keepControlsAndHiddenSetCurrent();
    void beginGesture (const juce::String& label);
    void send (const Virodad::Mixer::Intent& intent) const
    {
        if (onIntent)
            onIntent (intent);
    }
    void sendTrackPan (int position, float pan) const { send (Virodad::Mixer::SetTrackPanIntent{position, pan}); }
    void sendTrackVolume (int position, float gain) const { send (Virodad::Mixer::SetTrackVolumeIntent{position, gain}); }
    bool analyseTracks (double nowSeconds);
    bool ensureAnalyzer();
    bool runMasterAnalysis (double sampleRate);
    bool analyseSelectedTrack (double sampleRate, bool masterRan);
    void resetSelectedTrackCurve();
    void paintPanEnergy (juce::Graphics&, juce::Rectangle<int> plot);
    void paintVolumePlot (juce::Graphics&, juce::Rectangle<int> plot);
    void paintFlatPuck (juce::Graphics&, const ChannelVM&, juce::Rectangle<int> square, float opacity = 1.0f);
    std::vector<Virodad::VisualMixer::PuckName> laidOutNames;
    juce::Rectangle<int> laidOutPlot;
    std::vector<juce::Rectangle<int>> nameAreas;
    void paintMotionLine (juce::Graphics&, const ChannelVM&, juce::Rectangle<int> square);
    Virodad::VisualMixer::MotionLine motionLineOf (const ChannelVM&, juce::Rectangle<int> square) const;
    struct PuckKey;
    // pulse: the selected glow's swell, 0..1 (it swells once every 1.6 s while playing).
    void paintPuckBody (juce::Graphics&, const ChannelVM&, juce::Rectangle<int> square, const PuckKey&, float pulse = 0.0f);
    float selectedGlowPulse() const;
public:
    // The glow's swell at a time on the millisecond clock: 0 at each 1.6 s, 1 halfway.
    static float glowPulseAt (juce::uint32 ms);
private:
    static constexpr int glowReach = Virodad::VisualMixer::puckGlowReach;
    // A controller link on the track's pan or volume; automation points for either.
    bool hasControllerLink (const ChannelVM&);
    bool hasPanOrVolumeAutomation (const ChannelVM&) const;
    struct PuckImage;
    const PuckImage& puckImage (const ChannelVM&, int width, int height, float scale);
    void prunePuckImages();
    // The name's width in the plot's name font, kept per track while the name stays.
    int nameWidth (const ChannelVM&);
    std::map<juce::int64, std::pair<juce::String, int>> nameWidths;
    void paintRoomView (juce::Graphics&, juce::Rectangle<int> plot);
    struct RoomPuck;
    void paintRoomPuck (juce::Graphics&, juce::Rectangle<float> room, const RoomPuck&);
    static void paintPanelBackground (juce::Graphics&, juce::Rectangle<float>);
    void paintWidthRow (juce::Graphics&);
    struct RoomPuck
    {
        const ChannelVM* c = nullptr;
        Virodad::VisualMixer::Projected p;
        float fade = 1.0f;
        juce::Rectangle<int> nameArea; // where its name goes; empty before the names are laid out
    };
    void layoutRoomNames (std::vector<RoomPuck>&, juce::Rectangle<int> area);
    std::vector<Virodad::VisualMixer::PuckName> roomLaidOutNames;
    juce::Rectangle<int> roomLaidOutArea;
    std::vector<juce::Rectangle<int>> roomNameAreas;
    // The measured, shown tracks projected into the room, farthest first; `unheard` counts the rest.
    std::vector<RoomPuck> buildRoomPucks (juce::Rectangle<float> room, int* unheard);
    juce::Rectangle<float> roomBounds() const;
    bool feedMasterMeters (double nowSeconds); // true when the strip's meters look different
    void paintChip (juce::Graphics&, juce::Rectangle<int>, const juce::String&) const;

    HostAudioProcessor& engine;
    VirodadStore::StateStore& store;
    const std::vector<ChannelVM> noChannels;

    int cameraMode = 0;
    Virodad::VisualMixer::Camera camera, cameraTarget;
    bool panEnergyShown = true;
    juce::String guideId{"none"};
    float guideOpacity = 0.7f;
    juce::uint32 kindFilter = 15;
    int analysisSettingsSeen = Virodad::VisualMixer::mixAnalysisSettingsGeneration(); // measured with these
    int windowOrder = 12, updateInterval = 2048;
    int rangeSetting = 2, bandSetting = 1;
    bool invertVerticalDrag = false;
    double lastTickMs = -1.0;
    double meterTime = 0.0; // the tick time the track meters are drawn at
    int repaintBudget = repaintTicks, tickCount = 0;
    bool wasShowing = false;
    juce::int64 budgetRevision = -1;
    juce::RectangleList<int> lastTickRepaint, pendingRepaint;
    bool pendingWhole = false;
    bool lastTickRepaintedStrip = false;
    // What the plot shows of the level ghosts, before a tick moves them.
    struct GhostLook
    {
        int slot = -1;
        const ChannelVM* channel = nullptr;
        std::array<int, 4> meters{}; // shown levels and readings, quarter dB
        juce::Rectangle<int> trail;
        Virodad::VisualMixer::MotionLine motion;
        bool overwrittenActive = false; // the oldest segment, which this tick replaces
    };
    std::vector<GhostLook> ghostLooks;
    juce::Rectangle<int> masterMarkerArea() const;
    juce::Rectangle<int> masterMarkerShown;
    void updateLevelGhosts (double nowSeconds);
    void collectGhostLooks();
    void addGhostRepaints (juce::RectangleList<int>& areas);
    bool mouseActivity();
    void repaintAreas (const juce::RectangleList<int>& areas, bool whole);

    DragKind drag = DragKind::none;
    juce::int64 draggedTrackId = 0;
    juce::Point<float> lastDrag;
    bool gestureOpen = false;

    std::map<juce::int64, float> widthOverrides;
    int highestWidthSlot = -1;
    bool tapsArmed = false;

    std::map<juce::int64, TrackAnalysisSlot> trackAnalyses;
    std::unique_ptr<Virodad::VisualMixer::StereoBandAnalyzer> analyzer; // made on demand for the window order
    Virodad::VisualMixer::BandPowers bandPowers;
    int roundRobinOffset = 0, analysisCount = 0;
    std::vector<float> scratchLeft, scratchRight;
    // The pan energy overlay: the master's last window from the output tap, and the selected track's curve.
    PanEnergy masterPanEnergy{}, selectedTrackPanEnergy{};
    std::vector<float> masterWindowLeft, masterWindowRight;
    std::int64_t masterCursor = 0;
    int pendingFrames = 0;
    bool selectedCurveValid = false;
    juce::int64 selectedTrackId = 0;
    int selectedRingSlot = -1;
    juce::Colour selectedColour;
    juce::uint64 selectedLastRead = 0, selectedLastSeen = 0, selectedReady = 0;
    LevelGhosts levelGhosts;
    std::set<juce::int64> hiddenTrackIds;
    juce::int64 captionRevision = -1;
    int paintCount = 0;
    juce::int64 paintedVersion = -2;
    juce::Image backdrop; // the panel's gradient, made once per size
    // A puck's body and marks (not its meters or name), drawn once for its size, look, name and pixel
    // scale; what a paint does not draw is dropped after it. The margins hold the glow.
    static constexpr int puckMarginX = 20, puckMarginY = 20;
    struct PuckKey
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        juce::Colour colour;
        bool mute = false, silenced = false, selected = false, solo = false, narrowed = false, linked = false, automated = false;
        int number = 0;
        juce::uint64 paletteGeneration = 0;
        bool operator== (const PuckKey&) const = default;
    };
    struct PuckImage
    {
        PuckKey key;
        juce::Image image;
        juce::Rectangle<int> drawn; // where the image sits in the body's area, physical pixels
        bool used = false;
    };
    std::map<juce::int64, PuckImage> puckImages;
    int puckRenders = 0;
    static juce::Rectangle<int> coveredArea (const juce::Image&);
    // A room puck's body, rings, number and name, kept while its colour, fade, size (to a quarter
    // pixel), selection, number, name and pixel scale stay; dropped when a paint no longer draws it.
    struct RoomSpriteKey
    {
        juce::uint32 colour = 0;
        int quarterRadius = 0;
        float scale = 0.0f;
        bool selected = false;
        int number = 0;
        bool operator== (const RoomSpriteKey&) const = default;
    };
    struct RoomNameKey
    {
        juce::String name;
        int alpha = 0;
        float scale = 0.0f;
        bool operator== (const RoomNameKey&) const = default;
    };
    struct RoomNameSprite
    {
        RoomNameKey key;
        juce::Image image; // invalid for a name that draws nothing
        juce::Rectangle<int> drawn; // physical pixels of the 130 x 14 box that the image keeps
    };
    struct RoomPuckSprite
    {
        RoomSpriteKey key;
        juce::Image image;
        juce::Rectangle<int> drawn; // physical pixels of the full picture that the image keeps
        int originX = 0, originY = 0; // the puck's centre in the full picture, logical pixels
        RoomNameSprite name;
        bool used = false;
    };
    // The floor shadows by width (to a quarter pixel), darkness and pixel scale; dropped when a
    // layer no longer draws them.
    struct RoomShadow
    {
        juce::Image image;
        bool used = false;
    };
    std::map<juce::uint64, RoomShadow> roomShadows;
    const juce::Image& roomShadow (float d, float alpha, float scale);
    void pruneRoomShadows();
    // While the layer is drawn: where its pixels are, for what is drawn into them directly.
    struct LayerTarget
    {
        juce::Image* image = nullptr;
        juce::Point<int> origin; // the layer's top left, in the panel
        float scale = 1.0f;
        juce::Rectangle<int> clip; // the layer's pixels
    };
    LayerTarget roomLayerTarget;
    const RoomPuckSprite& roomPuckSprite (const ChannelVM&, juce::Colour colour, float alpha, float radius, float scale);
    void pruneRoomPuckSprites();
    std::map<juce::int64, RoomPuckSprite> roomPuckSprites;
    int roomSpriteRenders = 0;
    // The room's picture with its pucks, and what it was drawn from.
    juce::uint64 roomPucksSignature (const std::vector<RoomPuck>&, float scale) const;
    juce::Image roomLayer;
    juce::uint64 roomLayerSignature = 0;
    int roomLayerRenders = 0;
    static inline int staticPictureGeneration = 0; // counts redraws of the walls' shared picture

    // A hidden ancestor or a new window hides the panel without telling it; this does.
    struct ShowingWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (VisualMixerPanel& p) : juce::ComponentMovementWatcher (&p), panel (p) {}
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { panel.endGestureUnlessShowing(); }
        void componentVisibilityChanged() override { panel.endGestureUnlessShowing(); }
        VisualMixerPanel& panel;
    } showingWatcher{*this};
    void endGestureUnlessShowing();
    // A window taken off the screen tells its children nothing, and a minimised one nothing
    // either; while a drag holds an undo group open this looks ten times a second.
    struct DragWatch : Virodad::UiClockedTimer
    {
        explicit DragWatch (VisualMixerPanel& p) : Virodad::UiClockedTimer (nullptr, free), panel (p) {}
        void timerCallback() override { panel.endGestureUnlessShowing(); }
        VisualMixerPanel& panel;
    } dragWatch{*this};

    Virodad::ThemedControls::MenuButton guideButton, tracksButton;
    juce::Component::SafePointer<juce::Component> openPopup;
    // Declared last: a control destroyed mid-run closes its undo group while the rest is whole.
    std::map<int, MixerMappedControl> trackVolumeControls, trackPanControls;
    juce::int64 lastControlsRevision = -1;
    std::unique_ptr<MasterStrip> masterStrip;
    // The master's loudness, measured once for every mixer view.
    std::shared_ptr<MasterLoudnessFeed> loudnessFeed;
    LoudnessMeterComponent::Source loudnessSource;
    LoudnessMeterComponent loudnessMeter;
};
