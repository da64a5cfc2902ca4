#pragma once

#include "remote/ComputerKeyboardNoteMap.h"
#include "widgets/NoteNaming.h"
#include "widgets/UiFrameClock.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// Help window that pictures which computer keys play which notes: the typing
// keyboard, a 32-key piano and animated wires between them. Held or clicked
// keys light up and sound a soft sine through the device manager, so the map
// can be tried without a track.
//
// Threads: the message thread builds the key list and changes the layout; the
// audio thread reads the list, levels and phases in getNextAudioBlock. Both
// share audioLock: the message thread spins for it, the audio thread tries once
// and leaves the block silent when it is taken. Pressed flags, the mouse item,
// the octave and the sample rate are atomics, read by the audio thread without
// the lock. The player is removed from the device manager first thing in the
// destructor, so no block runs once destruction starts.
class KeyboardPianoDialogContent : public juce::Component, public Virodad::UiClockedTimer, public juce::AudioSource
{
public:
    static constexpr int maxSoundingItems = 64;

    struct Item
    {
        juce::String label;
        int noteOffset = 0;
        bool black = false;
        int keyCode = 0; // Windows virtual-key code
    };

    KeyboardPianoDialogContent (juce::AudioDeviceManager* deviceManager, Virodad::TypingKeyboard::Layout layout);
    ~KeyboardPianoDialogContent() override;

    void setLayout (Virodad::TypingKeyboard::Layout layout);
    Virodad::TypingKeyboard::Layout getLayout() const noexcept { return layout; }
    std::function<void (Virodad::TypingKeyboard::Layout)> onLayoutChanged;

    // How a key's physical state is read (a JUCE key code); the operating system's by default.
    std::function<bool (int juceKeyCode)> isKeyDown;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void timerCallback() override;

    // Read-outs for the window's own checks.
    const std::vector<Item>& getItems() const noexcept { return items; }
    int getOctave() const noexcept { return octave.load(); }
    int getRevealedCount() const noexcept { return revealed; }
    float getGrowth() const noexcept { return growth; }
    // Kept for tests: they check the animation's last step ran.
    bool areWiresCleared() const noexcept { return wiresCleared; }
    int getMouseItem() const noexcept { return mouseItem.load(); }
    bool isItemPressed (int index) const noexcept;
    float getLevel (int index) const noexcept;
    juce::ComboBox& getLayoutBox() noexcept { return layoutBox; }
    juce::TextButton& getReplayButton() noexcept { return replayButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

    // Geometry shared by painting and hit tests.
    juce::Rectangle<int> getPictureArea() const noexcept { return pictureArea; }
    juce::Rectangle<int> getPianoArea() const noexcept { return pianoArea; }
    juce::Rectangle<float> pictureKeyBounds (int row, int position) const noexcept;
    juce::Rectangle<float> pianoKeyBounds (int index) const noexcept;
    // The pictured key's text at row and position ("" past the row's end).
    static juce::String pictureKeyText (int row, int position);
    static int pictureRowLength (int row);
    // The item a pictured text stands for, -1 when it is no note key.
    int itemForLabel (const juce::String& text) const;
    bool isFunctionKey (const juce::String& text) const;
    // The label printed on piano key index (0..31) at the current octave.
    juce::String pianoKeyLabel (int index) const;

private:
    enum class Wire
    {
        none,
        growing,
        revealed
    };

    juce::AudioDeviceManager* devices;
    juce::AudioSourcePlayer player;
    Virodad::TypingKeyboard::Layout layout;
    std::vector<Item> items;

    int revealed = 0;
    float growth = 0.0f;
    bool wiresCleared = false;

    std::array<std::atomic<bool>, maxSoundingItems> pressed{};
    bool zHeld = false, xHeld = false, cHeld = false, vHeld = false;
    std::atomic<int> mouseItem{-1};

    std::array<double, maxSoundingItems> phases{};
    std::array<float, maxSoundingItems> levels{};
    std::atomic<double> sampleRate{44100.0};
    std::atomic<int> octave{3};
    std::atomic<int> audioLock{0};

    juce::ComboBox layoutBox;
    juce::TextButton replayButton{"Replay animation"}, clearButton{"Clear wires"};
    juce::Rectangle<int> pictureArea, wiresArea, pianoArea;
    // The piano's key names follow the program's octave numbering.
    Virodad::NoteNaming::ScopedSubscription noteNaming{[this] { repaint(); }};

    void rebuildItems();
    void lockAudio() noexcept;
    void unlockAudio() noexcept { audioLock.store (0, std::memory_order_release); }
    void restartAnimation();
    bool itemHeld (int index) const noexcept;
    Wire wireOf (int index) const noexcept;
    juce::Colour darkAccent() const;
    void paintPicture (juce::Graphics&);
    void paintWires (juce::Graphics&);
    void paintPiano (juce::Graphics&);
};
