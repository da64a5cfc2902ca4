#pragma once

#include "effects/processors/MidiMonitorEvent.h"
#include "effects/processors/VelocityCurveMidiState.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/RackCompactButton.h"

#include <array>
#include <deque>
#include <functional>
#include <vector>

// The MIDI monitor's panel: an on-screen keyboard lit by the notes the slot
// sees and that previews notes, two strips that send modulation and pitch
// bend, and a raw log of the slot's events (newest first, at most 1000) with
// Clear, Copy and a pause button. A note or bend held with the mouse is
// released when the panel collapses, hides or is destroyed during the press.
// Message thread: the live values and events come from the rack's refresh.
class MidiMonitorMidiEffect : public InternalMidiEffectComponent, private juce::ScrollBar::Listener
{
public:
    enum Target
    {
        noTarget = 0,
        modulationTarget = 1,
        pitchBendTarget = 2
    };
    static constexpr int listHeaderHeight = 18, listRowHeight = 14, modStripOption = 22;
    static constexpr int maxLogEntries = 1000;

    MidiMonitorMidiEffect();
    ~MidiMonitorMidiEffect() override;

    // The view settings saved with the slot: display mode, keyboard zoom and
    // scroll, the preview channel; a view change reports the whole state.
    juce::String getEffectTypeId() const override { return "midi_monitor"; }
    juce::String getDisplayName() const override { return "MIDI Monitor"; }
    int getPreferredWidth() const override { return 380; }
    juce::var getState() const override;
    void setState (const juce::var& state) override;
    juce::var getDefaultState() const override { return MidiMonitorState{}.toVar(); }

    int viewMode = 0; // 0 "Active Notes", 1 "Raw Data"
    juce::ComboBox viewBox, channelBox;
    RackCompactButton clearButton{"Clear"}, copyButton{"Copy"};
    juce::ImageButton captureButton;
    juce::ScrollBar logScrollBar{true};
    // Beside the keyboard: its top stands for the highest notes.
    juce::ScrollBar keyboardScrollBar{true};
    float zoom = 1.0f;
    int scrollNote = 0;
    int listScroll = 0;                                    // rows from the newest entry
    std::array<float, 128> noteLevels{}, noteAftertouch{}; // velocity and aftertouch, 0..1
    std::array<int, 128> noteChannels{};
    std::array<float, 17> pitchBendValues{}, modulationValues{}, slideValues{}; // index = channel 1..16
    std::array<int, 17> slideActive{};
    float lastPitchBend = 0.0f, lastModulation = 0.0f;

    std::function<void (int note, bool on, int channel)> onPreviewNote;
    std::function<void (int channel, float value)> onPitchBend, onModWheel;

    // What the slot's notes and channels show, as the rack reads them.
    struct LiveState
    {
        std::array<float, 128> velocity{}, aftertouch{};
        std::array<int, 128> channel{};
        std::array<float, 16> pitchBend{}, modWheel{}, slide{};
        std::array<int, 16> slideActive{};
    };
    // Ignored while the slot is muted; repaints only when a value changed.
    void setLiveState (const LiveState& live);
    // Logs the events unless the slot is muted or capturing is paused.
    void appendRawEvents (const std::vector<MidiMonitorEvent>& events);

    struct LogEntry
    {
        uint8_t type = MidiMonitorEvent::other, channel = 0;
        juce::String typeText, dataText;
    };
    const std::deque<LogEntry>& getLog() const noexcept { return log; }
    bool isCapturing() const noexcept { return capturing; }
    void clearLog();
    void toggleCapture();
    // The log as Copy puts it on the clipboard: a header line, then newest first.
    juce::String logText() const;
    static juce::String eventTypeText (int typeCode);
    static juce::String describeEvent (const MidiMonitorEvent& event);

    struct StripAreas
    {
        juce::Rectangle<int> strip, modulation, pitchBend;
    };
    StripAreas getWheelStripBounds() const;
    // The keyboard panel at the left of the Active Notes view; its keys sit 4 px in.
    juce::Rectangle<int> getKeyboardBounds() const;
    // Right of the keyboard column and its scroll bar: the sounding notes' table.
    juce::Rectangle<int> tableArea() const;
    // The table's rows, lowest note first: Note, Vel, AT, Mod, Pitch, Slide, Ch.
    struct TableCell
    {
        juce::String text;
        juce::Colour colour;
    };
    std::vector<std::array<TableCell, 7>> activeNoteRows (int maxRows) const;
    juce::Rectangle<int> listArea() const;
    int getVisibleLogRows() const;
    static int visibleNoteRows (float zoom);
    int noteAtY (juce::Point<int> p) const; // -1 outside the keys

    bool isKeyboardHeld() const noexcept { return keyboardHeld; }
    int getPreviewNote() const noexcept { return previewNote; }
    int getControllerTarget() const noexcept { return controllerTarget; }
    void releaseHeldPreviewNote();
    // Ends a wheel drag (a pitch bend springs back) and releases the held
    // key; the rack calls it before the panel goes, while its hooks still reach a host.
    void releaseHeldPreview();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void resized() override;

private:
    void updateEnabledStates() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void selectViewMode (int mode);
    void updateControlVisibility();
    void updateScrollBar();
    void updateKeyboardScrollBar();
    // The user scrolled or zoomed the keys: the bar follows and the view is reported.
    void keyboardViewMoved();
    void updateCaptureImages();
    void startPreviewNote (int note);
    void updateWheelFromPointer (juce::Point<int> p);
    void endControllerDrag();
    void limitScroll();
    void paintKeyboard (juce::Graphics&);
    // The mod wheel and pitch bend strips under the keys.
    void paintWheelStrips (juce::Graphics&);
    // The channel the strips show and play: the running gesture's, else the
    // highest sounding note's, else the channel box's.
    int wheelChannel() const;
    void paintRawLog (juce::Graphics&, juce::Rectangle<int> area);
    void paintActiveNotesTable (juce::Graphics&, juce::Rectangle<int> area);

    void publishViewState();
    juce::String instanceId = MidiMonitorState{}.instanceId;
    std::deque<LogEntry> log; // oldest first
    bool capturing = true;
    int previewNote = -1, previewChannel = 1;
    bool keyboardHeld = false, controllerDrag = false;
    int controllerTarget = noTarget, controllerChannel = 1;
};
