#pragma once

#include "editors/ContentEditorBase.h"
#include "editors/beats/ArpeggiatorPanel.h"
#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/LaneTargets.h"
#include "editors/pianoroll/PianoRollEngineAccess.h"
#include "editors/pianoroll/LyricsBarComponent.h"
#include "editors/pianoroll/PlaybackLoopBarComponent.h"
#include "editors/pianoroll/VelocityEditorComponent.h"
#include "store/ContentState.h"
#include "widgets/AutomationParamRows.h"
#include "widgets/EditableClipNameLabel.h"
#include "widgets/GridSnapComboBox.h"
#include "widgets/GlyphButtons.h"
#include "widgets/ThemedButtons.h"
#include "widgets/UiFrameClock.h"
#include "widgets/WidgetLooks.h"
#include "widgets/ZoomToFit.h"

#include <array>
#include <map>
#include <memory>

struct TrackContent;

namespace Virodad
{
// The piano roll as the bottom panel hosts it: a toolbar over the loop bar,
// the note surface in a scrolling viewport, the parameter lane with its
// resizer, zoom sliders and scroll bars, and the ghost notes of other clips.
// It turns toolbar and view gestures into calls on the surface or into its
// callbacks towards the shell; the shell fills those once. Message thread only.
class PianoRollContainer : public ContentEditorBase,
                           private juce::ScrollBar::Listener,
                           public juce::DragAndDropTarget,
                           public juce::FileDragAndDropTarget
{
public:
    explicit PianoRollContainer (PianoRollEngineAccess access = {});
    ~PianoRollContainer() override;

    // Filled by the shell; each is called only when set. The singing ones
    // belong to controls that stay hidden here, so nothing calls them.
    std::function<void (juce::int64 contentId, const juce::String& lyrics)> onSingerLyricsEdited;
    std::function<void (juce::int64 contentId, const std::vector<VirodadStore::SingerLyricGroup>& groups)>
        onSingerLyricsAutoFit;
    std::function<void (juce::int64 contentId, const juce::String&)> onSingerPhonemeOverridesEdited;
    std::function<void (juce::int64 contentId, const juce::String&)> onSingerPhonemeTimingEdited;
    std::function<void (juce::int64 contentId, const juce::String&)> onSingerVoiceModeChanged;
    std::function<void (juce::int64 contentId, int, int)> onSingerRenderRequested;
    std::function<void (juce::int64 contentId)> onCreateSampleRequested;
    std::function<int (juce::int64 contentId)> getSingerRenderState;
    std::function<void (bool)> onAutoRenderChanged;
    std::function<void (juce::Component* panel, bool show)> onShowSidePanel;
    std::function<void (bool)> onSidePanelToggled;
    std::function<void()> onQuantizeSettingsChanged;
    std::function<void (bool shown)> onGhostNotesChanged;
    std::function<void()> onNotesReplaced;
    std::function<void (juce::int64 contentId, const juce::File& file)> onMidiFileDropped;
    std::function<void()> onPlayClip;
    std::function<void()> onHarmonyGuideChanged;
    std::function<juce::var (juce::int64 contentId)> getContentProperties;
    // The engine clip of a content id, null when absent; never kept beyond one call.
    std::function<TrackContent*(juce::int64 contentId)> findTrackContent;

    PianoRollComponent& getRoll() noexcept { return roll; }
    const PianoRollComponent& getRoll() const noexcept { return roll; }
    // The singing controls, which the piano roll keeps but never shows.
    std::vector<juce::Component*> getSingingControls();
    // The singer's availability from the shell; while it is unavailable the
    // text is every singing control's tooltip.
    void setSingerStatus (bool available, const juce::String& text);
    juce::String getSingerStatusText() const { return singerUnavailableText; }
    // The shell's singing-render notice: the render button shows the text while
    // active; when a render ends the singer's view of the clip is read again.
    void showSingerRenderNotice (bool active, const juce::String& text);
    // The voice box: one item per singer voice, enabled by its kind's
    // availability (voice bank, robot, local runtime), following the clip's voice.
    void fillVoiceBox();
    void setVoiceKindAvailable (int kind, bool available);
    void refreshVoiceAvailability();
    void selectSingerVoice (const juce::String& voiceId);
    juce::String getSelectedSingerVoice() const;
    juce::ComboBox& getVoiceBox() noexcept { return voiceCombo; }
    void refreshSingingControls();
    void refreshLyricDisplay();
    void resetLyricsRange();
    LyricsBarComponent& getLyricsBar() noexcept { return lyricsBar; }
    juce::Viewport& getLyricsViewport() noexcept { return lyricsViewport; }
    PlaybackLoopBarComponent& getLoopBar() noexcept { return loopBar; }
    VelocityEditorComponent& getLane() noexcept { return lane; }
    juce::Button& getToolButton (int tool) { return *toolButtons[(size_t)juce::jlimit (0, 4, tool)]; }
    juce::ComboBox& getChordCombo() noexcept { return chordCombo; }
    juce::ComboBox& getHarmonyCombo() noexcept { return harmonyCombo; }
    GridSnapComboBox& getSnapCombo() noexcept { return snapCombo; }
    const GridSnapComboBox& getSnapCombo() const noexcept { return snapCombo; }
    juce::Button& getGhostToggle() noexcept { return ghostToggle; }
    juce::Button& getClipboardButton (int which) { return *clipboardButtons[(size_t)juce::jlimit (0, 2, which)]; }
    // A button whose right click runs its own callback instead of a click.
    class RightClickButton : public ThemedControls::Button
    {
    public:
        using ThemedControls::Button::Button;
        std::function<void()> onRightClick;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
    };

    RightClickButton& getStretchButton() noexcept { return stretchButton; }
    juce::Button& getPlayButton() noexcept { return playButton; }
    juce::Slider& getZoomSlider (bool horizontal) noexcept { return horizontal ? hZoomSlider : vZoomSlider; }
    juce::Component& getResizerBar() noexcept { return resizerBar; }

    // Notes replaced from outside (store changes, recording); the id stays.
    void replaceNotes (const PianoRollNoteList& notes, bool scrollToNotes = false);
    void replaceNotesFromJson (const juce::var& notesValue, bool scrollToNotes = false);
    void replaceNotes (const juce::MidiMessageSequence& sequence, bool scrollToNotes);
    const PianoRollNoteList& getEditedNotes() const noexcept { return roll.getNotes(); }
    // Shows an engine clip (null or a clip that holds no notes: an empty roll).
    void showContent (TrackContent* record);

    // The alternate note view shows the same notes another way. Only tests
    // enter it: no control of the roll opens it yet.
    void enterAlternateView();
    void leaveAlternateView();
    void refreshAlternateView();
    bool isAlternateViewActive() const noexcept { return alternateView; }
    int getAlternateViewRefreshCount() const noexcept { return alternateRefreshes; }

    // Set while an applied state waits to be drawn.
    void setPendingRefresh (bool pending) noexcept { pendingRefresh = pending; }
    bool hasPendingRefresh() const noexcept { return pendingRefresh; }

    void setGhostNotesEnabled (bool enabled);
    bool areGhostNotesEnabled() const noexcept { return roll.areGhostNotesShown(); }
    void setGhostNotes (std::vector<PianoRollComponent::GhostClip> ghosts) { roll.setGhostClips (std::move (ghosts)); }

    TrackContent* resolveShownContent() const;

    // The one listener of the chord line the shell's status shows; the text of the selection's chord.
    static std::function<void (const juce::String&)>& chordLineListener();
    static juce::String chordLineFor (const PianoRollComponent::SelectedChord& chord);
    void updateChordLine();

    // Toolbar and view.
    void setHarmonyGuide (int mode);
    void resetTools();
    void snapFinerOrCoarser (bool coarser);
    void updateClipboardButtons();
    void autoScrollToNotes();
    // A scroll asked for but not yet made is dropped (the user is editing).
    void cancelAutoScroll() noexcept { pendingScrollPitch = -1; }
    void setLaneHeight (int height);
    int getLaneHeight() const noexcept { return laneHeight; }
    void setOnNotesChanged (std::function<void()> f);

    // Quantize options: the button's label and tooltip, the options menu.
    void setQuantizeSettings (const QuantizeSettings& settings);
    void updateQuantizeButtonLabel();
    juce::String quantizeGridLabel() const;
    juce::String quantizeTooltip() const;
    juce::PopupMenu buildQuantizeMenu() const;
    void showQuantizeMenu (juce::Component* parent = nullptr);
    void handleQuantizeMenuResult (int result);
    juce::Button& getQuantizeButton() noexcept { return quantizeButton; }

    // Time-stretching the selection: common ratios, or the dialog.
    void showStretchMenu();
    void showStretchDialog();
    void handleStretchMenuResult (int result);

    // The arpeggiator's preview: opened on a snapshot, applied as one edit or closed back to it.
    void openArp();
    void applyArpParams (const ArpParams& params);
    void commitArp();
    void closeArp();
    void discardArp();
    bool isArpOpen() const noexcept { return arpOpen; }
    // The notes the preview was made from (empty while closed).
    const PianoRollNoteList& getArpSourceNotes() const noexcept { return arpSnapshotNotes; }
    ArpeggiatorPanel* getArpPanel() noexcept { return arpPanel.get(); }

    // MIDI files dropped from the file system or the browser replace the clip.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails& details) override;
    bool isDropHighlighted() const noexcept { return dropHighlight; }
    void paintOverChildren (juce::Graphics&) override;

    // "pianoroll/..." paths of tutorials and scripted gestures.
    juce::Component* findAnchorComponent (const juce::String& name);
    bool resolveUiPath (const juce::String& path, juce::Component*& component, juce::Rectangle<float>& area);

    // The lane's targets: note values, controller streams and clip automation.
    void setClipAutomationParameters (std::vector<LaneTargets::Parameter> params, std::set<juce::String> withData,
                                      std::map<juce::String, juce::String> extraTexts);
    void setLaneTarget (const juce::String& id);
    const juce::String& getLaneTarget() const noexcept { return laneId; }
    const std::vector<LaneTargets::Entry>& getLaneTargets() const noexcept { return laneTargets; }
    std::vector<Virodad::AutomationParamOption> lanePickerOptions() const;
    void showClipAutomationParamPopup();
    void promptForMidiCcLane();
    void addMidiCcLane (int controller);
    juce::Button& getLaneSelector() noexcept { return laneSelector; }

    // Zoom and scrolling.
    void zoomToBeatRange (double start, double end, double margin);
    void fitHorizontal();
    // Fits the view to the notes once, showing that fraction (0.05..1) of
    // their span; waits for a usable viewport when there is none yet.
    void requestFitToNotes (double fraction);
    void fitViewToNotes();
    // The play button shows the shell's stop icon while its clip preview runs.
    void setPlayButtonIcons (const juce::Image& play, const juce::Image& stop);
    void setClipPreviewRunning (bool running);
    void updatePlayButton();
    void fitVertical (int lowPitch, int highPitch);
    void fitVerticalToNotes();
    void zoomHorizontalAt (double factor, int anchorX);
    void zoomVerticalAt (double factor, int viewportY);
    void centreViewOnce();
    void requestZoom (double startBeat, double endBeat, int pitchA, int pitchB);
    void toggleZoomFit();
    void updateZoomFitButton();
    bool isZoomFitActive() const noexcept { return zoomFit.valid; }
    void showZoomBarMenu (bool horizontal);
    void handleZoomBarMenuResult (bool horizontal, int result);
    void updateScrollBars();
    void syncHorizontalViewports();
    void syncZoomSliders();

    // IContentEditor
    juce::String getEditorId() const override { return "pianoroll"; }
    bool handlesKind (int kind) const override { return kind == 1; }
    void setContent (juce::int64 contentId) override;
    juce::int64 getContent() const override { return contentId; }
    void setTitle (const juce::String& title) override;
    juce::String getTitle() const override;
    void setTrackColour (juce::Colour colour) override;
    void setPlayheadPosition (double seconds) override;
    void clearLoopRange() override;
    std::pair<double, double> getLoopRange() const override { return engine.snapshotRange(); }
    void setLoopRange (double startSeconds, double endSeconds) override;
    bool hasLoopRange() const override;
    int getKindCode() const override { return 1; }
    void contentRemoved (juce::int64 removedId) override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scale) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override { return roll.keyPressed (key); }

    juce::Viewport& getViewport() noexcept { return viewport; }

    // The lane resizer: dragging up makes the lane taller.
    class VelocityResizerBar : public juce::Component
    {
    public:
        explicit VelocityResizerBar (PianoRollContainer* owner);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        PianoRollContainer* container;
        bool dragging = false;
        int pressScreenY = 0;
        int pressHeight = 100;
    };

private:
    class ToolbarDivider : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    class ClipboardWatchTimer : public UiClockedTimer
    {
    public:
        explicit ClipboardWatchTimer (PianoRollContainer& o) : UiClockedTimer (&o, ownerBound), owner (o) {}
        void timerCallback() override { owner.updateClipboardButtons(); }

    private:
        PianoRollContainer& owner;
    };

    class QuantizeButton : public ThemedControls::DropdownButton
    {
    public:
        explicit QuantizeButton (PianoRollContainer& o) : ThemedControls::DropdownButton ("Quantize"), owner (o) {}
        juce::String getTooltip() override { return owner.quantizeTooltip(); }

    private:
        PianoRollContainer& owner;
    };

    // The viewport tells the container when its visible area moves.
    class PianoRollViewport : public juce::Viewport
    {
    public:
        std::function<void()> onAreaChanged;
        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onAreaChanged)
                onAreaChanged();
        }
    };

    // What a fit covers: the selected notes (or the clip), their span and pitches.
    struct FitRange
    {
        bool selection = false;
        double start = 0.0, end = 0.0;
        int low = 36, high = 84;
        ZoomToFitMemory::Content content;
    };
    FitRange computeFitRange() const;
    bool zoomFitRestorable() const;
    void applyPendingZoom();
    void buildToolbar();
    void buildSingingControls();
    void styleSingingControls();
    void dismissArpPanel();
    bool showsNotesClip() const;
    void wireSurface();
    void selectTool (int tool);
    void onSurfaceToolChanged (int tool);
    void pressClipboardKey (juce::juce_wchar key);
    void applyEmptyContent();
    void afterNotesReplaced (bool scrollToNotes);
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    bool isOverScrollableArea (const juce::MouseEvent& e) const;

    ThemedControls::ToolButton playButton{"Play"};
    juce::Image playIcon, stopIcon; // the shell's transport icons
    EditableClipNameLabel clipTitle;
    // An icon button per tool, or a text button where the icon is missing.
    std::array<std::unique_ptr<juce::Button>, 5> toolButtons;
    std::array<std::unique_ptr<ThemedControls::ToolButton>, 3> clipboardButtons;
    ToolbarDivider dividers[2];
    ClipboardWatchTimer clipboardWatch{*this};
    ThemedControls::ComboBox chordCombo;
    juce::Label harmonyLabel{{}, "Harmony:"};
    ThemedControls::ComboBox harmonyCombo;
    juce::Label snapLabel{{}, "Snap:"};
    GridSnapComboBox snapCombo{GridSnapComboBox::withAdaptiveEntry};
    QuantizeButton quantizeButton{*this};
    RightClickButton stretchButton{"Stretch"};
    ThemedControls::ToggleButton arpToggle{"Arp"};
    ThemedControls::ToggleButton ghostToggle{"Ghost"};

    PianoRollEngineAccess engine;
    PianoRollComponent roll;
    juce::Viewport loopBarViewport;
    PlaybackLoopBarComponent loopBar;
    PianoRollViewport viewport;
    ZoomStripLookAndFeel zoomLook;
    juce::ScrollBar hScrollBar{false}, vScrollBar{true};
    ZoomBarSlider hZoomSlider{juce::Slider::LinearBar, juce::Slider::NoTextBox};
    ZoomBarSlider vZoomSlider{juce::Slider::LinearBarVertical, juce::Slider::NoTextBox};
    ZoomToFitButton zoomFitButton;
    VelocityResizerBar resizerBar{this};
    juce::Viewport laneViewport;
    VelocityEditorComponent lane;
    ThemedControls::MenuButton laneSelector{"Velocity"};
    juce::String laneId{"@note:velocity"};
    std::vector<LaneTargets::Entry> laneTargets;
    std::vector<LaneTargets::Parameter> laneParams;
    std::set<juce::String> laneParamsWithData;
    std::map<juce::String, juce::String> laneExtraTexts;
    std::set<int> userControllers;
    int lastControllerEntered = 74;
    int laneHeight = 100;

    juce::int64 contentId = 0;
    bool sliderGuard = false;
    bool centredOnce = false;
    bool alternateView = false;
    int alternateRefreshes = 0;
    bool pendingRefresh = false;
    std::function<void()> notesChangedHook;
    bool dropHighlight = false;

    // Singing controls: made, laid out and kept hidden and disabled.
    juce::ToggleButton singingToggle{"Sing"};
    juce::Label voiceLabel{{}, "Voice"}, lyricsLabel{{}, "Lyrics"}, phonesLabel{{}, "Phones"}, renderStatus;
    ThemedControls::ComboBox voiceCombo;
    juce::TextEditor lyricsEditor, phonesEditor;
    juce::ToggleButton advancedToggle{"Advanced"};
    ThemedControls::DropdownButton autoRenderButton{"Auto Render"};
    ThemedControls::Button createSampleButton{"Create Sample"};
    int renderMode = 0; // 0 automatically, 1 all notes, 2 selected notes
    double pendingFitFraction = 0.0; // 0: no fit pending
    int pendingScrollPitch = -1;     // centred once the roll has a height; -1: none
    void scrollToPitch (int pitch);
    bool clipPreviewRunning = false;
    std::map<int, juce::String> voiceIds;                // voice box item id -> voice id
    std::array<bool, 3> voiceKindAvailable{true, true, false}; // by SingerVoiceChoice::Kind
    bool singerAvailable = true;
    juce::String singerUnavailableText, voiceUnavailableText;
    bool rendering = false;
    juce::String renderProgressText;
    std::pair<int, int> lyricsRange{-1, 0}; // first note and count; (-1, 0): the whole clip
    LyricsBarComponent lyricsBar;
    juce::Viewport lyricsViewport;
    juce::String defaultSingerVoice() const;
    void hideLyricsRow();

    std::unique_ptr<ArpeggiatorPanel> arpPanel;
    bool arpOpen = false;
    PianoRollNoteList arpSnapshotNotes;
    std::vector<int> arpSnapshotSelection;

    // What the zoom-to-fit button undoes: the view before the fit, and the
    // range and zoom it made, which must still hold for the undo to apply.
    ZoomToFitMemory zoomFit;
    struct
    {
        bool pending = false;
        double start = 0.0, end = 16.0;
        int low = 48, high = 72;
    } pendingZoom;
    juce::String pendingLaneLabel;
    juce::String lastChordLine;
    juce::WeakReference<PianoRollContainer>::Master masterReference;
    friend class juce::WeakReference<PianoRollContainer>;
};
} // namespace Virodad
