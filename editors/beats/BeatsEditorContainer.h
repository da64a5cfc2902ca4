#pragma once

#include "editors/IContentEditor.h"
#include "editors/beats/BeatsAnchor.h"
#include "editors/beats/BeatsDrumTrackControl.h"
#include "engine/beats/BeatsGridText.h"
#include "editors/beats/BeatsSequencerGrid.h"
#include "theme/StereoMeterState.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class BeatsEngine;
class KitBeatsEngine;

// A place the kit's MIDI-out notes can go: kind 1 a MIDI output device, 2 a track.
struct BeatsMidiOutDestination
{
    int kind = 1;
    juce::String id, name;
    bool available = true;
    bool operator== (const BeatsMidiOutDestination&) const = default;
};
class Track;
struct TrackContent;

// The two-bar output meter of the beats toolbar: the mixer's peak ballistics;
// repaints only when a shown level moved.
class BeatsOutputMeter : public juce::Component
{
public:
    // Linear peaks at a time in milliseconds; true when the shown bars
    // (their peaks or held lines) moved, and only then does it repaint.
    bool setLevels (float left, float right, double nowMs);
    void paint (juce::Graphics&) override;
    const StereoMeterState& getState() const noexcept { return state; }

private:
    StereoMeterState state;
    double shownAtMs = 0.0; // the time the state was drawn for
};

// The drum-step clip editor ("beatseditor") of the bottom content area:
// toolbar, header strip, the drum-row column and the step grid. It edits the
// engine clip's steps and the engine's rows in place and reports every
// finished edit through a callback; the shell turns those into store actions
// with their undo labels. It dispatches nothing itself. Message thread only.
class BeatsEditorContainer : public juce::Component,
                             public Virodad::IContentEditor,
                             public juce::DragAndDropTarget,
                             public juce::FileDragAndDropTarget,
                             private Virodad::UiClockedTimer
{
public:
    static constexpr int rowColumnWidth = 258;
    static constexpr int toolbarHeight = 32;
    static constexpr int headerHeight = 16;

    BeatsEditorContainer();
    ~BeatsEditorContainer() override;

    // The owner's callbacks; an empty one is skipped.
    std::function<void (juce::int64 clipId, int row, int step, bool on, float velocity, float pan)> onStepChanged;
    std::function<void (juce::int64 clipId, const juce::String& kitName)> onKitChosen;
    std::function<void (juce::int64 clipId, int steps, const juce::String& stepsText,
                        const juce::String& velocitiesText, const juce::String& pansText)>
        onPatternChanged;
    std::function<void (juce::int64 clipId)> onPlaySoloToggled;
    std::function<void (int colourScheme, int cellWidth, int voicesPerDrum)> onEditorSettingsChanged;
    std::function<void (juce::int64 clipId, float gainDb)> onOutputGainChanged;
    std::function<void (juce::int64 clipId)> onKitEdited;
    // A kit was saved: the other drums tracks list the kits afresh.
    std::function<void()> onKitListChanged;
    // A row operation changed the kit and the grid together: "Add drum row",
    // "Replace drum sample", "Delete drum row" or "Reorder drum rows".
    std::function<void (juce::int64 clipId, const juce::String& label, int steps, const juce::String& stepsText,
                        const juce::String& velocitiesText, const juce::String& pansText)>
        onPatternChangedWithLabel;
    std::function<Track* (TrackContent*)> trackForContent;
    // The kit the project names for the track of this engine: shown as not
    // installed when no installed kit has that name.
    std::function<juce::String (const BeatsEngine*)> savedKitName;
    // A MIDI device chosen as the kit's MIDI output, before the engine is pointed at it.
    std::function<void (const juce::String& deviceId, const juce::String& name)> onMidiOutputDeviceChosen;
    // A cloud sample dropped on the rows: the owner fetches it into its cache
    // and hands back the cached file (a missing one counts as a failure).
    std::function<void (const juce::String& key, std::function<void (const juce::File&)> done)> onCloudSampleRequested;

    void setContentLookup (std::function<TrackContent* (juce::int64)> lookup);
    // Attaches the track's drum engine (null, or one that is not a kit engine, detaches).
    void setEngine (BeatsEngine* engine);
    BeatsEngine* getBoundEngine() const noexcept;
    void bindContent (TrackContent* clip);
    void setPlayingSolo (bool playing);
    bool isPlayingSolo() const noexcept { return playingSolo; }
    // A project's stored settings: limited as the preference file's, neither saved nor reported.
    void applyEditorSettings (int colourScheme, int cellWidth, int voicesPerDrum);

    // The settings menu and "beats_editor_prefs.json" (read at construction).
    void loadEditorPrefs();
    void saveEditorPrefs() const;
    void setColorScheme (int scheme);
    void setCellWidth (int width);
    void setMidiDestinations (std::vector<BeatsMidiOutDestination> destinations);
    const std::vector<BeatsMidiOutDestination>& getMidiDestinations() const noexcept { return midiDestinations; }
    // Replaces the process's twelve row colours and repaints the rows and the grid.
    void setRowPalette (const std::array<juce::Colour, 12>& colours);
    // The MIDI inputs the rows' note pickers listen to.
    void setDeviceManager (juce::AudioDeviceManager* manager);
    juce::PopupMenu buildSettingsMenu() const;
    juce::PopupMenu buildMidiOutputMenu() const;
    void showSettingsMenu();
    void handleSettingsMenuResult (int id);
    void selectMidiOutputTarget (int index);
    juce::String midiOutputLabel() const;
    int getColourScheme() const noexcept { return colourScheme; }
    int getVoicesPerDrum() const noexcept { return voicesPerDrum; }
    int getRowTint() const noexcept { return rowTint; }

    // IContentEditor
    juce::String getEditorId() const override { return "beatseditor"; }
    bool handlesKind (int kind) const override { return kind == 3; }
    void setContent (juce::int64 contentId) override;
    juce::int64 getContent() const override { return boundId; }
    void setTitle (const juce::String& t) override { title = t; }
    juce::String getTitle() const override { return title; }
    void setActive (bool active) override;
    bool isActive() const override { return active; }
    juce::Component* getComponent() override { return this; }
    void setTrackColour (juce::Colour colour) override;
    void setPlayheadPosition (double) override {}
    void clearLoopRange() override {}
    std::pair<double, double> getLoopRange() const override { return {0.0, -1.0}; }
    void setLoopRange (double, double) override {}
    bool hasLoopRange() const override { return false; }
    int getKindCode() const override { return 1; }
    void contentRemoved (juce::int64 contentId) override;

    // Edits the toolbar offers, callable as the buttons call them.
    void changeStepCount (int delta);
    void clearPatternOrSelection();
    // The new-pattern button: every cell off at velocity 1 and pan 0 (the
    // step count stays), the selection gone, reported without a label.
    void newEmptyPattern();
    void chooseTool (int tool);
    // Known view before a capture: first tool, no repeat, scrolled home. The
    // kit and pattern lists stay: choosing there would rewrite the clip.
    void resetViewForCapture();
    void chooseKit (int index);
    // Writes the active kit's pattern into the bound clip and reports it.
    void applyPattern (int index);
    void highlightRow (int row);
    void auditionRow (int row);

    // Row operations (each reported with its label when a clip is bound).
    // Row -1 adds a row; a row inside replaces that row's sample.
    void addOrReplaceDrumFromFile (const juce::File& sample, int row);
    void handleAddDrum();
    void handleReplaceDrum (int row);
    // The replace chooser's pick: the row's sample, when that row is still there.
    void replaceDrumFromChooser (int row, const juce::File& sample);
    void deleteDrumRow (int row);
    // A row drag: its source, the pointer's y in the row column, its end.
    void startRowReorder (int row);
    void moveRowReorder (int y);
    void finishRowReorder();
    // The toolbar's save-pattern button: asks for a name (and before
    // overwriting one of the kit's patterns), then saves.
    void handleSavePattern();
    // Saves the clip's grid as the kit's pattern of that name; a pattern file
    // that could not be read is set aside first, and the user is told.
    void savePatternNamed (const juce::String& name);
    // The toolbar's kit buttons: a name for an empty kit; a name for the
    // rows as a user kit (and a question before one of that name is
    // replaced), then the save.
    void handleNewDrumkit();
    void handleSaveDrumkit();
    // Saves the rows as the user kit of that name; a failed save says so
    // and changes nothing the editor shows.
    void saveDrumkitNamed (const juce::String& name);
    int getReorderDropIndex() const noexcept { return reorderDrop; }
    // The bus tracks and audio-interface outputs the rows' output menus offer.
    void setRoutingChoices (std::vector<BeatsOutputChoice> buses,
                            std::vector<BeatsOutputChoice> interfaceOutputs);
    const std::vector<BeatsOutputChoice>& getBusChoices() const noexcept { return busChoices; }
    const std::vector<BeatsOutputChoice>& getInterfaceChoices() const noexcept { return interfaceChoices; }

    // What a "beats/" anchor points at: the component to act on and an area
    // in its coordinates; not found when hidden, empty or scrolled away.
    struct AnchorTarget
    {
        bool found = false;
        juce::Component* component = nullptr;
        juce::Rectangle<int> area;
    };
    AnchorTarget resolveAnchor (const BeatsAnchor& anchor);
    // A row index of one to three digits, else the first row of that name (ignoring case); -1 for none.
    int rowForAnchorText (const juce::String& text) const;
    int shownStepCount() const;
    // Pencil tool, no repeat, no selection, both views scrolled to the start.
    void prepareForAutomation();

    // Audio files dropped on a row replace its sample; elsewhere they add a row.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // Samples dragged from the browser ("browser_sample") or the cloud library ("cloud_sample").
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void paintOverChildren (juce::Graphics&) override;

    BeatsSequencerGrid& getGrid() noexcept { return grid; }
    juce::Viewport& getGridViewport() noexcept { return gridViewport; }
    juce::Viewport& getRowViewport() noexcept { return rowViewport; }
    juce::ComboBox& getKitList() noexcept { return kitList; }
    juce::ComboBox& getPatternList() noexcept { return patternList; }
    juce::ComboBox& getRepeatList() noexcept { return repeatList; }
    juce::Slider& getGainKnob() noexcept { return gainKnob; }
    int getNumRowControls() const noexcept { return rowControls.size(); }
    BeatsDrumTrackControl* getRowControl (int row) const noexcept { return rowControls[row]; }
    juce::Button& getToolButton (int tool) noexcept { return *toolButtons[(size_t)juce::jlimit (0, 3, tool)]; }
    juce::Button& getAddStepsButton() noexcept { return addSteps; }
    juce::Button& getRemoveStepsButton() noexcept { return removeSteps; }
    juce::Button& getClearButton() noexcept { return clearButton; }
    juce::Button& getNewPatternButton() noexcept { return newPatternButton; }
    juce::Button& getPlayButton() noexcept { return playButton; }
    juce::Button& getNewKitButton() noexcept { return newKitButton; }
    juce::Button& getSaveKitButton() noexcept { return saveKitButton; }
    const BeatsOutputMeter& getMeter() const noexcept { return meter; }

    // The lit 16th step (-1 none); only the old and new columns repaint.
    void setPlayingStep (int step) { grid.setPlayheadStep (step); }
    int getPlayingStep() const noexcept { return grid.getPlayheadStep(); }

    // The row flashes and the meter, as the 30-Hz tick runs them.
    void tick();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    class ToolGroupDivider : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    class ScrollBarSync : public juce::ScrollBar::Listener
    {
    public:
        ScrollBarSync (juce::Viewport& watchedViewport, juce::Viewport& followingViewport);
        ~ScrollBarSync() override;
        void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    private:
        juce::Viewport &watched, &following;
        bool updating = false;
    };

    bool engineLive() const noexcept;
    void commitGridEdit (const juce::String& label);
    void applyLimitedSettings (int scheme, int width, int voices);
    void reportEditorSettings();
    juce::Component* componentForAnchorName (const juce::String& name);
    int dropRowAt (int x, int y) const;
    void setDropHover (bool hover, int row);
    void openSampleChooser (const juce::String& title, std::function<void (const juce::File&)> picked);
    TrackContent* checkBoundClip();
    void reportPattern (TrackContent& clip);
    void rebuildTrackControls();
    void fillKitList();
    void fillPatternList();
    void fillEmptyClip();
    void resizeGrid();
    void timerCallback() override { tick(); }
    void setUpImageButton (juce::ImageButton& button, const char* resource, const juce::String& tip, float normal);

    std::function<TrackContent* (juce::int64)> contentLookup;
    juce::int64 boundId = 0;
    KitBeatsEngine* engine = nullptr;
    std::shared_ptr<bool> engineAlive;
    juce::String title;
    bool active = true;
    juce::Colour trackColour{0xff808080};
    bool playingSolo = false;
    int colourScheme = 2, voicesPerDrum = 4, rowTint = 9;
    std::array<int, 24> lastHitCounters{};
    int highlightedRow = -1;
    int reorderSource = -1, reorderDrop = -1;
    bool fileDragHover = false;
    int fileDropRow = -1;
    std::unique_ptr<juce::FileChooser> sampleChooser;
    std::vector<BeatsOutputChoice> busChoices, interfaceChoices;
    std::vector<BeatsMidiOutDestination> midiDestinations;
    juce::AudioDeviceManager* deviceManager = nullptr;

    juce::Component toolbar;
    juce::ImageButton playButton, newKitButton, saveKitButton, newPatternButton, savePatternButton, clearButton,
        settingsButton;
    Virodad::ThemedControls::ComboBox kitList, patternList, repeatList;
    Virodad::ThemedControls::ToolButton drawTool, velocityTool, panTool, selectTool;
    std::array<juce::ImageButton*, 4> toolButtons{&drawTool, &velocityTool, &panTool, &selectTool};
    ToolGroupDivider dividerOne, dividerTwo;
    Virodad::ThemedControls::Button removeSteps{"-4"}, addSteps{"+4"}, addDrum{"+"};
    MappedKnob gainKnob;
    BeatsOutputMeter meter;

    juce::Component header;
    juce::OwnedArray<juce::Label> headerLabels;
    juce::Component rowColumn;
    juce::Viewport rowViewport;
    juce::OwnedArray<BeatsDrumTrackControl> rowControls;
    BeatsSequencerGrid grid;
    juce::Viewport gridViewport;
    std::unique_ptr<ScrollBarSync> gridToRows, rowsToGrid;
};
