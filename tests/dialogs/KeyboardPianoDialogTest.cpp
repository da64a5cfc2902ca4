/*
 * Exercises the piano dialog by standing in for everything that normally drives it: key state
 * comes from a replaced isKeyDown hook, clock ticks from direct timerCallback calls, and sound
 * from asking for blocks by hand. Changing HeldKeys does nothing by itself; the dialog has to be
 * told through keyStateChanged before items, octave or tones follow. Appearance is checked on
 * snapshots, either pixel by pixel or against a stored picture. One test instead runs the dialog
 * on a real device manager with a test device, where blocks arrive on their own and the test has
 * to wait for them.
 */
#include "app/audio/TestAudioDevice.h"
#include "dialogs/KeyboardPianoDialog.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/realtime/RealtimeChecker.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
namespace TK = Virodad::TypingKeyboard;
using Dialog = KeyboardPianoDialogContent;

// Keys the test holds down, in JUCE key codes.
struct HeldKeys
{
    // Read afresh on each query, so a test may change the set at will and then call
    // keyStateChanged to have it noticed.
    std::set<int> codes;
    void attach (Dialog& d)
    {
        // The lambda holds a pointer to this object, so the object must stay where it is and be
        // alive whenever the dialog asks about a key.
        d.isKeyDown = [this] (int code) { return codes.count (code) > 0; };
    }
    // A press and a release are two separate state changes. Without the release, the next tap of
    // the same key would look like a key still held and count for nothing. Other codes in the set
    // stay held throughout.
    void tap (Dialog& d, int code)
    {
        codes.insert (code);
        d.keyStateChanged (true);
        codes.erase (code);
        d.keyStateChanged (false);
    }
};

struct PicturedKey
{
    int row, position;
};

// Searches the four pictured rows from the first and returns the first match, or row -1 when the
// text is not pictured. Callers that go on to use the result for bounds need a key that exists.
PicturedKey findPictured (const juce::String& text)
{
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < Dialog::pictureRowLength (row); ++k)
            if (Dialog::pictureKeyText (row, k) == text)
                return {row, k};
    return {-1, -1};
}

// At scale 1 a pixel of the image has the same coordinates as the point in the dialog, which the
// colour checks rely on.
juce::Image snapshot (Dialog& d) { return d.createComponentSnapshot (d.getLocalBounds(), true, 1.0f); }

// Runs the whole animation, as the 60 Hz clock would.
void finishAnimation (Dialog& d)
{
    // The longest list has 34 items at 23 ticks each, 782 ticks, so 5000 is ample. The limit turns
    // a stalled animation into a failed check afterwards instead of an endless loop.
    for (int i = 0; i < 5000 && d.getRevealedCount() < (int)d.getItems().size(); ++i)
        d.timerCallback();
}

// Renders n samples into a fresh stereo buffer; the peak of what came out.
float render (Dialog& d, int n)
{
    juce::AudioBuffer<float> buffer (2, n);
    // A new AudioBuffer holds whatever was in memory, so it is cleared first; the peak then comes
    // from the dialog alone.
    buffer.clear();
    d.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
    return buffer.getMagnitude (0, n);
}

TEST (KeyboardPianoDialog, EachLayoutPicturesItsNoteAndFunctionKeys)
{
    ThemePalette::resetToDefaultsForTesting();
    struct Case
    {
        TK::Layout layout;
        int comboId, items;
        // Separated by spaces, since the comma and the full stop are keys themselves.
        const char *noteKeys, *functionKeys, *plainKeys;
    };
    // The combo ids run against the order here: 2 is pianoRow and 1 is twoRows. Each item count
    // equals the number of note keys listed, 18 and 15 + 19 = 34, so a key added to a layout has
    // to change both.
    const Case cases[] = {
        {TK::pianoRow, 2, 18, "A W S E D F T G Y H U J K O L P \u00d6 \u00c4", "Z X C V", "Q R I 1 B N M , . -"},
        {TK::twoRows, 1, 34, "S D C V G B H N J M , L . \u00d6 - Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P \u00c5 \u00a8", "Z X",
         "A F K \u00c4 1 4 8 + \u00b4"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.comboId);
        Dialog dialog (nullptr, c.layout);
        EXPECT_EQ (dialog.getWidth(), 960);
        EXPECT_EQ (dialog.getHeight(), 650);
        EXPECT_EQ (dialog.getLayoutBox().getSelectedId(), c.comboId);
        ASSERT_EQ ((int)dialog.getItems().size(), c.items);
        for (const auto& key : juce::StringArray::fromTokens (juce::CharPointer_UTF8 (c.noteKeys), " ", ""))
        {
            EXPECT_GE (dialog.itemForLabel (key), 0) << key;
            EXPECT_GE (findPictured (key).row, 0) << key << " is pictured";
        }
        for (const auto& key : juce::StringArray::fromTokens (juce::CharPointer_UTF8 (c.functionKeys), " ", ""))
            EXPECT_TRUE (dialog.isFunctionKey (key)) << key;
        for (const auto& key : juce::StringArray::fromTokens (juce::CharPointer_UTF8 (c.plainKeys), " ", ""))
        {
            // These keys are neither notes nor functions, so a label lookup has to give a negative
            // index.
            EXPECT_LT (dialog.itemForLabel (key), 0) << key;
            EXPECT_FALSE (dialog.isFunctionKey (key)) << key;
        }
        // Offsets from note 36; black keys by pitch class.
        for (const auto& item : dialog.getItems())
        {
            // Note 36 is a C, so the remainder is the pitch class directly: offset 1 is C sharp
            // and black, offset 31 leaves 7, a G, and is white.
            const int pc = item.noteOffset % 12;
            EXPECT_EQ (item.black, pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10) << item.label;
        }
    }
    Dialog twoRows (nullptr, TK::twoRows);
    EXPECT_EQ (twoRows.getItems()[0].label, "S");
    EXPECT_EQ (twoRows.getItems()[0].noteOffset, 1);
    EXPECT_TRUE (twoRows.getItems()[0].black);
    EXPECT_EQ (twoRows.getItems()[33].noteOffset, 31);
}

TEST (KeyboardPianoDialog, OctaveKeysStopAtTheEndsAndNameThePianoKeys)
{
    ThemePalette::resetToDefaultsForTesting();
    // The numbering is a setting shared by the whole process, so it is set here rather than taken
    // as some earlier test left it.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    Dialog dialog (nullptr, TK::pianoRow);
    HeldKeys keys;
    keys.attach (dialog);
    EXPECT_EQ (dialog.getOctave(), 3);
    EXPECT_EQ (dialog.pianoKeyLabel (0), "C3") << "note 48 with the offset of -1";
    // Three taps climb from 3 to 6 and two more change nothing. Octave 3 starts at note 48, so
    // octave 6 starts at 84 and its key 31 is note 115.
    for (int expected : {4, 5, 6, 6, 6})
    {
        keys.tap (dialog, 'X');
        EXPECT_EQ (dialog.getOctave(), expected);
    }
    EXPECT_EQ (dialog.pianoKeyLabel (31), "G8") << "the highest key, note 115, still has a name";
    // Held, Z does not repeat: only a change to held counts.
    keys.codes.insert ('Z');
    dialog.keyStateChanged (true);
    dialog.keyStateChanged (true);
    EXPECT_EQ (dialog.getOctave(), 5);
    keys.codes.clear();
    dialog.keyStateChanged (false);
    // Starts from 5, where the held Z left it. Three octaves below note 48 is note 12, which is C0
    // in this numbering; the last tap shows that 0 is the floor.
    for (int expected : {4, 3, 2, 1, 0, 0})
    {
        keys.tap (dialog, 'Z');
        EXPECT_EQ (dialog.getOctave(), expected);
    }
    EXPECT_EQ (dialog.pianoKeyLabel (0), "C0");

    Virodad::NoteNaming::setOctaveNumbering ("C5");
    // Same note, new name: the label follows the setting without any octave change in between.
    EXPECT_EQ (dialog.pianoKeyLabel (0), "C1");
    // Put back for the tests that run later. The checks above are EXPECTs, so this line is reached
    // even when one of them fails.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
}

TEST (KeyboardPianoDialog, HeldKeysFollowTheKeyboardState)
{
    ThemePalette::resetToDefaultsForTesting();
    Dialog dialog (nullptr, TK::twoRows);
    HeldKeys keys;
    keys.attach (dialog);
    // The punctuation keys are read by their key codes here (188 is ",", 192 the key left of 1).
    keys.codes = {'Q', ',', '`'};
    EXPECT_TRUE (dialog.keyStateChanged (true));
    EXPECT_TRUE (dialog.isItemPressed (dialog.itemForLabel ("Q")));
    EXPECT_TRUE (dialog.isItemPressed (dialog.itemForLabel (",")));
    EXPECT_TRUE (dialog.isItemPressed (dialog.itemForLabel (juce::String::charToString (0x00d6))));
    EXPECT_FALSE (dialog.isItemPressed (dialog.itemForLabel ("W")));
    keys.codes.clear();
    dialog.keyStateChanged (false);
    for (int i = 0; i < (int)dialog.getItems().size(); ++i)
        EXPECT_FALSE (dialog.isItemPressed (i));
    // JUCE offers a key press to the parent when this returns false. Notes depend on the held
    // state alone, so nothing is lost by letting it go.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('q'))) << "key presses travel on";
}

TEST (KeyboardPianoDialog, ClearAndReplayTheWires)
{
    ThemePalette::resetToDefaultsForTesting();
    Dialog dialog (nullptr, TK::pianoRow);
    const int count = (int)dialog.getItems().size();
    EXPECT_EQ (dialog.getRevealedCount(), 0);
    // Each wire takes 23 ticks of the clock.
    for (int i = 0; i < 22; ++i)
        dialog.timerCallback();
    EXPECT_EQ (dialog.getRevealedCount(), 0);
    dialog.timerCallback();
    EXPECT_EQ (dialog.getRevealedCount(), 1);

    const auto a = findPictured ("A"), k = findPictured ("K");
    const auto centreOf = [&dialog] (PicturedKey p) { return dialog.pictureKeyBounds (p.row, p.position).getCentre().toInt(); };
    const auto keyFill = [&] (PicturedKey p)
    {
        const auto at = centreOf (p) + juce::Point<int> (12, 12); // beside the label
        // A new snapshot on each call, so the same lambda shows the colour before and after the
        // wires are cleared.
        return snapshot (dialog).getPixelAt (at.x, at.y);
    };
    const auto dark = ThemePalette::instance().accent.primary.withMultipliedBrightness (0.25f);
    EXPECT_EQ (keyFill (a), dark) << "a revealed wire colours its key";
    // K is the thirteenth note key and its wire has not been drawn yet, so it still has the plain
    // fill.
    EXPECT_EQ (keyFill (k), ThemePalette::instance().dialog.inputBg);

    dialog.getClearButton().triggerClick();
    // triggerClick only posts a message, so the loop has to run briefly before the click takes
    // effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (dialog.areWiresCleared());
    EXPECT_EQ (dialog.getRevealedCount(), count);
    EXPECT_EQ (keyFill (k), dark) << "every note key coloured at once";
    // With every item revealed, the next tick has nothing left to grow and stops the clock.
    dialog.timerCallback();
    EXPECT_FALSE (dialog.isTimerRunning());
    // No wire crosses the gap above the piano once cleared.
    const auto gap = snapshot (dialog).getClippedImage (
        juce::Rectangle<int> (20, dialog.getPianoArea().getY() - 60, 920, 40));
    int off = 0;
    for (int y = 0; y < gap.getHeight(); ++y)
        for (int x = 0; x < gap.getWidth(); ++x)
            off += gap.getPixelAt (x, y) != gap.getPixelAt (0, y) ? 1 : 0; // the background changes only downwards
    EXPECT_EQ (off, 0);

    dialog.getReplayButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FALSE (dialog.areWiresCleared());
    // Still 0 although the clock runs again: 5 ms is shorter than one tick at 60 Hz, and the first
    // wire needs 23.
    EXPECT_EQ (dialog.getRevealedCount(), 0);
    EXPECT_TRUE (dialog.isTimerRunning());
    finishAnimation (dialog);
    EXPECT_EQ (dialog.getRevealedCount(), count);
}

TEST (KeyboardPianoDialog, ClicksPickTheFirstItemOfAKey)
{
    ThemePalette::resetToDefaultsForTesting();
    Dialog dialog (nullptr, TK::twoRows);
    // Moved down 40 pixels from the middle to reach the part of a white key that no black key
    // covers.
    const auto pianoCentre = [&dialog] (int index) { return dialog.pianoKeyBounds (index).getCentre().translated (0.0f, 40.0f); };

    // A piano key can belong to two items and gives the earlier one, while a pictured key stands
    // for itself: Q on the picture picks Q, though piano key 12 picks the comma. A is pictured but
    // plays nothing in this layout.
    const struct
    {
        juce::Point<float> at;
        const char* item; // nullptr: none
    } cases[] = {
        {pianoCentre (0), nullptr},  // note 36: no key plays it
        {pianoCentre (2), nullptr},  // note 38
        {pianoCentre (12), ","},     // note 48: "," and Q play it, "," comes first
        {pianoCentre (16), "-"},     // note 52: "-" before E
        {pianoCentre (13).withY (dialog.getPianoArea().getY() + 10.0f), "L"}, // a black key over two white ones
        {dialog.pictureKeyBounds (findPictured ("Q").row, findPictured ("Q").position).getCentre(), "Q"},
        {dialog.pictureKeyBounds (findPictured ("A").row, findPictured ("A").position).getCentre(), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item != nullptr ? c.item : "none");
        dialog.mouseDown (VirodadTest::mouseEventOn (dialog, c.at));
        EXPECT_EQ (dialog.getMouseItem(), c.item != nullptr ? dialog.itemForLabel (c.item) : -1);
        dialog.mouseUp (VirodadTest::mouseEventOn (dialog, c.at));
        // -1 means both that nothing was hit and that the button is up again.
        EXPECT_EQ (dialog.getMouseItem(), -1);
    }
}

TEST (KeyboardPianoDialog, AHeldKeySoundsAndFadesOut)
{
    ThemePalette::resetToDefaultsForTesting();
    Dialog dialog (nullptr, TK::pianoRow); // no device manager: works, plays only when asked for blocks
    HeldKeys keys;
    keys.attach (dialog);
    // The steps below are per sample at this rate. Some later blocks, of 480 and 4800 samples, are
    // longer than the 256 announced here, and the dialog has to fill them too.
    dialog.prepareToPlay (256, 48000.0);
    EXPECT_EQ (render (dialog, 64), 0.0f) << "nothing held, silence";

    keys.codes = {'A'};
    dialog.keyStateChanged (true);
    const int a = dialog.itemForLabel ("A");
    EXPECT_GT (render (dialog, 12), 0.0f);
    EXPECT_NEAR (dialog.getLevel (a), 0.06f, 1.0e-5f) << "up by 0.005 a sample";
    render (dialog, 12);
    // 24 samples at 0.005 reach 0.12, the full level; the next 480 samples must not rise above it.
    EXPECT_NEAR (dialog.getLevel (a), 0.12f, 1.0e-6f);
    EXPECT_LE (render (dialog, 480), 0.12f + 1.0e-6f);

    keys.codes.clear();
    dialog.keyStateChanged (false);
    // Fading from 0.12 over 150 samples takes off 0.0008 each, so one step, 0.0008, is left after
    // 149.
    render (dialog, 149);
    EXPECT_GT (dialog.getLevel (a), 0.0f);
    EXPECT_LT (dialog.getLevel (a), 0.001f);
    render (dialog, 1);
    EXPECT_NEAR (dialog.getLevel (a), 0.0f, 1.0e-6f) << "a full tone fades in 150 samples";
    // Exactly zero, not merely close: a tone that has faded out must add nothing to the block.
    EXPECT_EQ (render (dialog, 64), 0.0f);

    // The octave moves the pitch: one octave up doubles the zero crossings.
    const auto crossings = [&dialog] ()
    {
        // 4800 samples are a tenth of a second. A tone crosses zero twice a cycle, so 261.6 Hz
        // gives 2 * 26.16, about 52.
        juce::AudioBuffer<float> buffer (1, 4800);
        buffer.clear();
        dialog.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
        int n = 0;
        for (int s = 1; s < buffer.getNumSamples(); ++s)
            n += (buffer.getSample (0, s - 1) < 0.0f) != (buffer.getSample (0, s) < 0.0f) ? 1 : 0;
        return n;
    };
    keys.codes = {'A'};
    dialog.keyStateChanged (true);
    const int low = crossings(); // note offset 12 at octave 3: 261.6 Hz
    EXPECT_NEAR (low, 52, 2);
    // A stays held while X goes down, so the octave changes under a sounding tone. The count is
    // compared with the measured low one, not with a fixed number.
    keys.codes = {'A', 'X'};
    dialog.keyStateChanged (true);
    EXPECT_NEAR (crossings(), 2 * low, 3);
}

TEST (KeyboardPianoDialog, ABlockAllocatesNothingAndNeverWaits)
{
    ThemePalette::resetToDefaultsForTesting();
    Dialog dialog (nullptr, TK::twoRows);
    HeldKeys keys;
    keys.attach (dialog);
    keys.codes = {'Q', 'W', 'S', ','};
    dialog.keyStateChanged (true);
    dialog.prepareToPlay (256, 48000.0);
    juce::AudioBuffer<float> buffer (2, 256);
    const juce::AudioSourceChannelInfo info (buffer);
    // Declared outside the block so that the checker is gone before the results are reported;
    // building the failure text allocates and must not be counted.
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker checker;
        for (int block = 0; block < 20; ++block)
            dialog.getNextAudioBlock (info);
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.1f) << "four keys sound";
}

TEST (KeyboardPianoDialog, PicksOfTheLayoutReachTheHookOnce)
{
    ThemePalette::resetToDefaultsForTesting();
    Dialog dialog (nullptr, TK::twoRows);
    std::vector<TK::Layout> calls;
    dialog.onLayoutChanged = [&calls] (TK::Layout l) { calls.push_back (l); };
    HeldKeys keys;
    keys.attach (dialog);
    // A held key and a finished animation come first, so that the reset by the new layout has
    // something to undo.
    keys.codes = {'Q'};
    dialog.keyStateChanged (true);
    finishAnimation (dialog);

    dialog.getLayoutBox().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], TK::pianoRow);
    EXPECT_EQ (dialog.getLayout(), TK::pianoRow);
    EXPECT_EQ (dialog.getItems().size(), 18u);
    EXPECT_EQ (dialog.getRevealedCount(), 0) << "the wires start again from the first key";
    EXPECT_FALSE (dialog.isItemPressed (0)) << "held flags cleared with the new list";

    dialog.getLayoutBox().setSelectedId (1, juce::sendNotificationSync);
    // Picking the entry that is already selected is no change, so three picks make two calls.
    dialog.getLayoutBox().setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1], TK::twoRows);
    dialog.setLayout (TK::pianoRow);
    EXPECT_EQ (dialog.getLayoutBox().getSelectedId(), 2);
    EXPECT_EQ (calls.size(), 2u) << "setting the layout from outside calls nothing";
}

TEST (KeyboardPianoDialog, PlaysThroughTheDeviceManagerWhileItExists)
{
    ThemePalette::resetToDefaultsForTesting();
    namespace TH = Virodad::TestHostIo;
    juce::AudioDeviceManager devices;
    auto bus = std::make_shared<TH::AudioBus>();
    bus->configure (48000.0, 128, 0, 2);
    devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (bus));
    devices.setCurrentAudioDeviceType (TH::testTypeName, true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = TH::testDeviceName;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 128;
    // An empty string means success. Without an open device the waits below could not be met.
    ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
    {
        // In a scope of its own, so the dialog is destroyed while the device still runs and the
        // checks after it can listen for leftovers.
        Dialog dialog (&devices, TK::pianoRow);
        const auto key = dialog.pianoKeyBounds (12).getCentre().translated (0.0f, 60.0f);
        dialog.mouseDown (VirodadTest::mouseEventOn (dialog, key));
        bus->clearCapture();
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&bus] { return bus->getState().peak > 0.05f; }));
        dialog.mouseUp (VirodadTest::mouseEventOn (dialog, key));
        // The fade lasts 150 samples, about 3 ms at this rate, so 100 ms leave plenty of room.
        // Only then is the capture cleared, or the peak of the held tone would still show.
        VirodadTest::pumpMessages (100);
        bus->clearCapture();
        const auto blocks = bus->getState().blocksRendered;
        // Waits for at least five new blocks, so the zero peak comes from rendered silence and not
        // from a device that has stopped.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&bus, blocks] { return bus->getState().blocksRendered > blocks + 4; }));
        EXPECT_EQ (bus->getState().peak, 0.0f) << "the released tone has faded";
    }
    // Gone from the device's callbacks: the device runs on in silence.
    bus->clearCapture();
    const auto blocks = bus->getState().blocksRendered;
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&bus, blocks] { return bus->getState().blocksRendered > blocks + 4; }));
    EXPECT_EQ (bus->getState().peak, 0.0f);
    devices.closeAudioDevice();
}

TEST (KeyboardPianoDialog, Picture)
{
    ThemePalette::resetToDefaultsForTesting();
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    Dialog dialog (nullptr, TK::twoRows);
    dialog.stopTimer();
    // Twelve wires drawn, the thirteenth half grown, one key held by the mouse.
    for (int i = 0; i < 12 * 23 + 11; ++i)
        dialog.timerCallback();
    dialog.stopTimer();
    const auto q = findPictured ("Q");
    dialog.mouseDown (VirodadTest::mouseEventOn (dialog, dialog.pictureKeyBounds (q.row, q.position).getCentre()));
    const auto image = snapshot (dialog);
    // Writing the picture out is optional and serves for looking at it; the comparison below runs
    // either way.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile ("keyboard_piano.png");
        // FileOutputStream appends to a file that exists, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/dialogs/golden/keyboard_piano.png")));
}
} // namespace
