#pragma once

// The note picker: a label and a 128-key keyboard in a call-out box. A
// click, a computer key or a note from any MIDI input picks a note; the last
// pick is committed to the owner 150 ms later, even after the picker closed.
// Threads: MIDI input threads only queue note messages into `incoming`
// (under incomingLock); the 60 Hz tick swaps the queue out on the message
// thread, where everything else runs. Retire rule: the queue belongs to the
// picker and is emptied by the tick; the picker leaves the process-wide list
// (under its lock) before anything of it goes.

#include "widgets/NoteNaming.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class NoteSelector : public juce::Component,
                     public juce::MidiKeyboardState::Listener,
                     public juce::MidiInputCallback,
                     private juce::Timer
{
public:
    using NoteSink = std::function<void (int note, float velocity)>;

    struct Options
    {
        juce::AudioDeviceManager* deviceManager = nullptr;
        std::function<void (const NoteSink&)> pollNotes;
        std::function<void (int delayMs, std::function<void()> task)> scheduleAfterDelay;
        std::vector<int> markedNotes;
    };

    struct PendingCommit
    {
        std::function<void (int)> callback;
        int note = -1;
        int generation = 0;
    };

    class Keyboard : public juce::MidiKeyboardComponent
    {
    public:
        explicit Keyboard (juce::MidiKeyboardState& state);
        int highlightedNote = -1;
        std::vector<int> markedNotes;

    protected:
        void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                            juce::Colour lineColour, juce::Colour textColour) override;
        void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                            juce::Colour noteFillColour) override;

    private:
        void drawNoteMarks (juce::Graphics& g, int note, juce::Rectangle<float> area);
    };

    NoteSelector (int initialNote, std::function<void (int)> onSelect, Options options);
    NoteSelector (int initialNote, std::function<void (int)> onSelect);
    ~NoteSelector() override;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;
    void resized() override;

    // Queues a note message into every open picker (the shell's live MIDI input calls it).
    static void broadcastMidiMessage (const juce::MidiMessage& message);
    static void setDefaultDeviceManager (juce::AudioDeviceManager* manager);
    static void setComputerKeyboardOctave (int octave);

    int getCurrentNote() const noexcept { return currentNote; }
    bool hasPicked() const noexcept { return hasSelection; }
    juce::String getLabelText() const { return label.getText(); }
    Keyboard& getKeyboard() noexcept { return *keyboard; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    // One tick now (the timer runs it at 60 Hz).
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void scheduleCommit (int note);
    void showNoteActivity (int note, float velocity, bool fed);
    void updateLabel();
    void queue (const juce::MidiMessage& message);

    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<Keyboard> keyboard;
    juce::Label label;
    int currentNote = -1;
    bool hasSelection = false;
    std::function<void (int)> onSelect;
    std::function<void (const NoteSink&)> pollNotes;
    std::function<void (int, std::function<void()>)> scheduleAfterDelay;
    std::shared_ptr<PendingCommit> pendingCommit;
    std::map<int, double> releaseTimes;
    juce::CriticalSection incomingLock;
    juce::MidiBuffer incoming;
    Virodad::NoteNaming::ScopedSubscription noteNamingSubscription;
};
