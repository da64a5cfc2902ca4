#pragma once

#include "widgets/NoteNaming.h"
#include "widgets/ThemedButtons.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KitBeatsEngine;

// The note text of a row: "--" outside 0..127.
juce::String beatsNoteText (int note);

// A destination the rows' output menus offer: a bus track or an
// audio-interface output (its 64-bit target id and the name shown).
struct BeatsOutputChoice
{
    juce::int64 id = 0;
    juce::String name;
    bool operator== (const BeatsOutputChoice&) const = default;
};

// One drum row of the beats editor's row column: category strip, name with
// its menu arrow, MIDI note, pitch, volume and pan knobs, mute and solo.
// It holds display copies only; the container fills it from the engine and
// its handlers write the engine. Message thread only.
class BeatsDrumTrackControl : public juce::Component
{
public:
    static constexpr int arrowZone = 12;

    // The name, drawn over the plate, with a small arrow at its right end.
    class BeatsNameLabel : public juce::Label
    {
    public:
        std::function<void()> onArrow, onClick;
        bool isOverArrow() const noexcept { return overArrow; }
        bool hitsArrow (juce::Point<int> p) const noexcept;

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        bool overArrow = false;
    };

    explicit BeatsDrumTrackControl (int rowIndex);
    ~BeatsDrumTrackControl() override;

    std::function<void (int row)> onAudition;
    std::function<void (int row)> onHover;
    std::function<void (int row)> onReplaceSample;
    std::function<void (int row)> onDelete;
    std::function<void (int row, const juce::String& category)> onCategoryChanged;
    std::function<void (int row, const std::vector<juce::int64>& targets)> onOutputTargetsChanged;
    std::function<void (int row)> onDragStart;
    std::function<void (int y)> onDragMove;
    std::function<void()> onDragEnd;
    std::function<void (int row, int note)> onNoteChanged;
    // The notes the other rows answer to, marked in the note picker.
    std::function<std::vector<int> (int row)> getUsedNotes;

    void setOutputChoices (std::vector<BeatsOutputChoice> buses, std::vector<BeatsOutputChoice> interfaceOutputs);
    void setOutputTargets (std::vector<juce::int64> targets);
    const std::vector<juce::int64>& getOutputTargets() const noexcept { return outputTargets; }
    // The id is removed when listed, else appended; repeats dropped, an empty list becomes {-1}.
    void toggleOutputTarget (juce::int64 id);
    const juce::String& getCategory() const noexcept { return category; }

    // The row's menus (shown asynchronously) and what their items do, for
    // the menus and for tests alike.
    juce::PopupMenu buildContextMenu() const;
    void handleContextMenuResult (int id);
    void showContextMenu();
    juce::PopupMenu buildCategoryMenu() const;
    void handleCategoryResult (int id);
    void showCategoryPicker();
    juce::PopupMenu buildOutputMenu() const;
    void handleOutputResult (int id);
    void showOutputRoutingMenu();
    // The note picker in a call-out box at the note button; it may outlive
    // the row, so its choice comes back through a safe pointer.
    void showNoteSelector();
    // The picked note: shown, kept and reported.
    void commitNote (int note);
    // Where the note picker hears played notes; null for the picker's default.
    void setDeviceManager (juce::AudioDeviceManager* manager) noexcept { deviceManager = manager; }
    // The engine whose heard notes the note picker drains, with its alive flag.
    void setEngine (KitBeatsEngine* kit, std::shared_ptr<bool> alive) noexcept;

    int getRow() const noexcept { return row; }
    void setHighlighted (bool on);
    bool isHighlighted() const noexcept { return highlighted; }
    void setSampleMissing (bool missing);
    void setColourScheme (int scheme);
    void setCategory (const juce::String& text);
    void setMidiNote (int note);
    int getMidiNote() const noexcept { return midiNote; }
    void setLastHitTime (double ms) noexcept { lastHitTime = ms; }
    double getLastHitTime() const noexcept { return lastHitTime; }
    juce::Rectangle<int> namePlateArea() const;
    // A "beats/" anchor's row part ("name", "arrow", "color", "note",
    // "pitch", "vol", "pan", "mute", "solo"): its rectangle in this control's
    // coordinates and the component that answers for it (this control for
    // the first three); empty when the part is unknown, hidden or has no size.
    struct Part
    {
        juce::Component* component = nullptr;
        juce::Rectangle<int> bounds;
    };
    Part partBounds (const juce::String& name);
    juce::Colour stripColour() const;

    BeatsNameLabel nameLabel;
    Virodad::ThemedControls::Button noteButton;
    juce::Slider volumeKnob, panKnob, pitchKnob;
    Virodad::ThemedControls::ToggleButton muteButton{"M"}, soloButton{"S"};

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    int row;
    bool highlighted = false;
    bool sampleMissing = false;
    bool dragArmed = false, dragging = false;
    juce::Point<int> downPosition;
    int colourScheme = 2;
    double lastHitTime = 0.0;
    juce::String category;
    int midiNote = -1;
    std::vector<juce::int64> outputTargets{-1};
    std::vector<BeatsOutputChoice> busChoices, interfaceChoices;
    juce::AudioDeviceManager* deviceManager = nullptr;
    KitBeatsEngine* engine = nullptr;
    std::shared_ptr<bool> engineAlive;
    // After the note button: a numbering change renames the row's note.
    Virodad::NoteNaming::ScopedSubscription noteNaming{[this] { noteButton.setButtonText (beatsNoteText (midiNote)); }};
};


