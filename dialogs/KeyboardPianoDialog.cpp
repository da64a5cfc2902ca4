/*
 * Draws a computer keyboard above a piano, links typing keys to the piano keys they play with
 * animated wires, and sounds the notes as sine tones. The items list, built from the active
 * layout, is the shared table: painting, hit tests, key polling and audio index into it, and
 * pressed, levels and phases run parallel to it. Key and mouse handlers set atomics that
 * getNextAudioBlock reads on the audio thread. Replacing the items needs audioLock, which
 * setLayout takes; the audio side tries it once and outputs silence if it is busy. The timer
 * drives the wire animation alone.
 */
#include "dialogs/KeyboardPianoDialog.h"

#include "Common/SharedConstants.h"
#include "platform/VirtualKeyCodes.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace
{
// Two octaves and the keys from C to G: 12 + 12 + 8 = 32 keys, of which 7 + 7 + 5 = 19 are white.
// Both counts must change together.
constexpr int pianoKeyCount = 32, whiteKeyCount = 19;
// The pitch is the key plus a gap of 4, and the picture's width is twelve pitches, the length of
// the number row.
constexpr float keySize = 38.0f, keyPitch = 42.0f, pictureWidth = 504.0f;
// The fades are level steps per sample: a note reaches 0.12 after 24 samples and falls back to
// zero in 150.
constexpr float fadeIn = 0.005f, fadeOut = 0.0008f, fullLevel = 0.12f, silent = 0.0001f;

const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Where each semitone of an octave sits, in white-key widths.
constexpr float semitonePlace[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f};

bool isBlackOffset (int offset)
{
    // The remainder of a negative number is negative in C++, so it is folded into 0 to 11: -2
    // becomes 10, a black key.
    switch (((offset % 12) + 12) % 12)
    {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
    }
}

// The indent is counted in key pitches, not pixels.
struct PictureRow
{
    float indent;
    std::vector<juce::String> keys;
};

const std::vector<PictureRow>& pictureRows()
{
    // Built once, on the first call, and then shared by reference.
    static const std::vector<PictureRow> rows = [] {
        // The plain keys come from a text split at its spaces; the Nordic labels are appended as
        // strings of their own.
        const auto split = [] (const char* text, std::initializer_list<juce::String> nordic)
        {
            std::vector<juce::String> keys;
            for (const auto& t : juce::StringArray::fromTokens (text, " ", ""))
                keys.push_back (t);
            keys.insert (keys.end(), nordic);
            return keys;
        };
        namespace N = NordicKeyLabels;
        return std::vector<PictureRow>{{0.0f, split ("1 2 3 4 5 6 7 8 9 0 +", {N::acute})},
                                       {0.5f, split ("Q W E R T Y U I O P", {N::aRing, N::diaeresis})},
                                       {0.8f, split ("A S D F G H J K L", {N::oDiaeresis, N::aDiaeresis})},
                                       {1.3f, split ("Z X C V B N M , . -", {})}};
    }();
    return rows;
}

// Everything other than Z, X and C falls through to "Vel+", so callers must check isFunctionKey
// first.
juce::String functionText (const juce::String& letter)
{
    if (letter == "Z")
        return "Oct-";
    if (letter == "X")
        return "Oct+";
    return letter == "C" ? "Vel-" : "Vel+";
}
} // namespace

KeyboardPianoDialogContent::KeyboardPianoDialogContent (juce::AudioDeviceManager* deviceManager,
                                                        Virodad::TypingKeyboard::Layout initialLayout)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::free), devices (deviceManager), layout (initialLayout)
{
    for (auto& p : pressed)
        p.store (false);
    // keyStateChanged asks this callable for key states, not JUCE directly, so the source of the
    // states can be replaced.
    isKeyDown = [] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); };
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // Needs no lock here, because the audio callback is registered at the end of the constructor.
    rebuildItems();

    const auto& palette = ThemePalette::instance();
    layoutBox.addItem ("Two rows (Virodad)", 1);
    layoutBox.addItem ("Piano row (Ableton, Logic)", 2);
    // Combo box ids start at 1, since 0 means nothing is selected. No notification goes out, so
    // opening the dialog doesn't count as a change.
    layoutBox.setSelectedId (layout == Virodad::TypingKeyboard::pianoRow ? 2 : 1, juce::dontSendNotification);
    layoutBox.setTooltip ("Which computer keys play which notes");
    Virodad::ThemedDialog::styleComboBox (layoutBox);
    layoutBox.onChange = [this]
    {
        const auto picked = layoutBox.getSelectedId() == 2 ? Virodad::TypingKeyboard::pianoRow : Virodad::TypingKeyboard::twoRows;
        if (picked == layout)
            return; // the same entry again changes nothing
        // The new layout is in force before the listener hears of it.
        setLayout (picked);
        if (onLayoutChanged)
            onLayoutChanged (picked);
    };
    addAndMakeVisible (layoutBox);

    replayButton.setColour (juce::TextButton::buttonColourId, darkAccent());
    replayButton.setColour (juce::TextButton::textColourOffId, palette.accent.primary);
    replayButton.setColour (juce::TextButton::textColourOnId, palette.accent.primary);
    replayButton.onClick = [this]
    {
        restartAnimation();
        repaint();
    };
    addAndMakeVisible (replayButton);

    clearButton.setColour (juce::TextButton::buttonColourId, palette.dialog.inputBg);
    clearButton.setColour (juce::TextButton::textColourOffId, palette.dialog.subduedText);
    clearButton.setColour (juce::TextButton::textColourOnId, palette.dialog.subduedText);
    clearButton.onClick = [this]
    {
        // This flag stops the wires from being painted. Marking all the items as revealed ends the
        // animation at the next tick and leaves the linked keys in their wired colour.
        wiresCleared = true;
        revealed = (int)items.size();
        growth = 0.0f;
        repaint();
    };
    addAndMakeVisible (clearButton);

    setSize (960, 650);
    startTimerHz (60);
    // Without a device manager the dialog works as a picture with no sound.
    if (devices != nullptr)
    {
        // The source is set before the player is registered, so a device that is already running
        // prepares it when the callback is added.
        player.setSource (this);
        devices->addAudioCallback (&player);
    }
}

KeyboardPianoDialogContent::~KeyboardPianoDialogContent()
{
    stopTimer();
    if (devices != nullptr)
        devices->removeAudioCallback (&player); // waits for a running block to finish
    // Done while this object is still whole, as the player calls releaseResources() on the source
    // it lets go.
    player.setSource (nullptr);
}

// Spins until the lock is free. The audio thread holds it for one block at most, so the wait is
// short.
void KeyboardPianoDialogContent::lockAudio() noexcept
{
    int expected = 0;
    while (!audioLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
        expected = 0;
}

// Once audio runs, the caller must hold audioLock, because the audio block walks through this
// list.
void KeyboardPianoDialogContent::rebuildItems()
{
    items.clear();
    for (const auto& k : Virodad::computerKeyboardNoteMap (layout))
    {
        // Note 36 is the leftmost piano key; note 48 gives offset 12, the C one octave up.
        const int offset = k.note - 36;
        items.push_back ({juce::String::charToString (k.label), offset, isBlackOffset (offset), k.keyCode});
    }
}

void KeyboardPianoDialogContent::setLayout (Virodad::TypingKeyboard::Layout newLayout)
{
    if (newLayout == layout)
        return;
    // Covers the items and the arrays indexed like them. After the switch an index means another
    // key, so old presses, phases and levels must not carry over.
    lockAudio();
    layout = newLayout;
    rebuildItems();
    for (auto& p : pressed)
        p.store (false);
    phases.fill (0.0);
    levels.fill (0.0f);
    // Released before the work on the controls, so the audio thread misses as few blocks as
    // possible.
    unlockAudio();
    // This was an index into the old list.
    mouseItem = -1;
    // C and V are polled in the piano row layout alone, so a flag left set on leaving it would
    // still be set on return. Z and X are polled in both layouts and keep theirs.
    cHeld = vHeld = false;
    // Keeps the box in step when the change came from elsewhere, without running its onChange.
    layoutBox.setSelectedId (layout == Virodad::TypingKeyboard::pianoRow ? 2 : 1, juce::dontSendNotification);
    restartAnimation();
    repaint();
}

void KeyboardPianoDialogContent::restartAnimation()
{
    wiresCleared = false;
    revealed = 0;
    growth = 0.0f;
    // Needed because timerCallback stops the timer once all the wires are drawn.
    startTimerHz (60);
}

// revealed is both the number of finished wires and the index of the one now growing. At 0.045 per
// tick a wire takes 23 ticks, about 0.4 seconds at 60 Hz.
void KeyboardPianoDialogContent::timerCallback()
{
    if (revealed >= (int)items.size())
    {
        stopTimer();
        return;
    }
    growth += 0.045f;
    if (growth >= 1.0f)
    {
        growth = 0.0f;
        ++revealed;
    }
    repaint();
}

// Items from maxSoundingItems on have no slot in the arrays; they are drawn but can't be held by a
// key.
bool KeyboardPianoDialogContent::isItemPressed (int index) const noexcept
{
    return index >= 0 && index < maxSoundingItems && pressed[(size_t)index].load();
}

float KeyboardPianoDialogContent::getLevel (int index) const noexcept
{
    return index >= 0 && index < maxSoundingItems ? levels[(size_t)index] : 0.0f;
}

// A key or the mouse can hold an item, the same rule the audio block uses. The index test matters
// because mouseItem is -1 when the mouse holds nothing.
bool KeyboardPianoDialogContent::itemHeld (int index) const noexcept
{
    return isItemPressed (index) || (index >= 0 && mouseItem.load() == index);
}

// With revealed at 3, items 0 to 2 have full wires, item 3 is growing and later ones have none.
// Once the count reaches the end of the list, nothing grows.
KeyboardPianoDialogContent::Wire KeyboardPianoDialogContent::wireOf (int index) const noexcept
{
    if (index < 0)
        return Wire::none;
    if (index < revealed)
        return Wire::revealed;
    return index == revealed && revealed < (int)items.size() ? Wire::growing : Wire::none;
}

juce::Colour KeyboardPianoDialogContent::darkAccent() const
{
    return ThemePalette::instance().accent.primary.withMultipliedBrightness (0.25f);
}

//==============================================================================
bool KeyboardPianoDialogContent::keyStateChanged (bool)
{
    bool changed = false;
    // Reports just the moment a key goes down, so holding Z shifts the octave once however often
    // this method runs. A press and a release both count as a change to repaint.
    const auto poll = [this, &changed] (bool& held, int code)
    {
        const bool down = isKeyDown (code);
        const bool pressedNow = down && !held;
        changed = changed || down != held;
        held = down;
        return pressedNow;
    };
    // poll comes first in the condition, so the held flag is kept up to date even at the limit.
    // The octave stays within 0 to 6.
    if (poll (zHeld, 'Z') && octave.load() > 0)
        octave = octave.load() - 1;
    if (poll (xHeld, 'X') && octave.load() < 6)
        octave = octave.load() + 1;
    if (layout == Virodad::TypingKeyboard::pianoRow)
    {
        // The results are dropped: the two flags serve the highlight in the picture.
        poll (cHeld, 'C');
        poll (vHeld, 'V');
    }
    for (size_t i = 0; i < items.size() && i < (size_t)maxSoundingItems; ++i)
    {
        const int code = items[i].keyCode;
        const bool held = code > 0 && isKeyDown (Virodad::juceKeyCodeForVirtualKey (code));
        // The exchange stores the new state for the audio thread and returns the old one, so a
        // change is noticed in the same step.
        if (pressed[i].exchange (held) != held)
            changed = true;
    }
    if (changed)
        repaint();
    // Tells JUCE the key change was handled, so it isn't passed on to the parent components.
    return true;
}

// Tests the keyboard picture first, then the piano. A pictured key that plays no note is passed
// over.
void KeyboardPianoDialogContent::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < pictureRowLength (row); ++k)
            if (pictureKeyBounds (row, k).contains (p))
                if (const int item = itemForLabel (pictureKeyText (row, k)); item >= 0)
                {
                    mouseItem = item;
                    repaint();
                    return;
                }

    int hit = -1;
    for (int pass = 0; pass < 2 && hit < 0; ++pass) // black keys lie on top
        for (int i = 0; i < pianoKeyCount; ++i)
        {
            // The first pass tests the black keys alone, the second the white ones. In one pass, a
            // click on a black key could hit the white key beneath it.
            if (isBlackOffset (i) != (pass == 0))
                continue;
            if (pianoKeyBounds (i).contains (p))
            {
                hit = i;
                break;
            }
        }
    if (hit < 0)
        return;
    // If several typing keys play this note, the first in the list is held; a piano key without an
    // item does nothing.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].noteOffset == hit)
        {
            mouseItem = (int)i;
            repaint();
            return;
        }
}

void KeyboardPianoDialogContent::mouseUp (const juce::MouseEvent&)
{
    // Returns the former item, so a release repaints only if a note was held.
    if (mouseItem.exchange (-1) >= 0)
        repaint();
}

//==============================================================================
void KeyboardPianoDialogContent::prepareToPlay (int, double rate) { sampleRate = rate; }

void KeyboardPianoDialogContent::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Cleared first, because the voices below are added to the buffer and the early return must
    // leave silence.
    info.clearActiveBufferRegion();
    int expected = 0;
    // One try and no waiting, as the audio thread must not stall. While setLayout holds the lock,
    // this block stays silent.
    if (!audioLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return;
    const double rate = sampleRate.load();
    if (rate > 0.0 && !items.empty())
    {
        // Octave 3 is the neutral setting; 4 shifts the notes by +12 semitones and so doubles
        // their frequency.
        const int octaveShift = 12 * (octave.load() - 3);
        // Read once, so the whole block sees the same mouse state.
        const int mouse = mouseItem.load();
        const int channels = info.buffer->getNumChannels();
        for (size_t i = 0; i < items.size() && i < (size_t)maxSoundingItems; ++i)
        {
            const float target = pressed[i].load() || mouse == (int)i ? fullLevel : 0.0f;
            auto& level = levels[i];
            // A voice at rest costs nothing. One that was released still has a level above zero
            // and goes on to fade out.
            if (level <= 0.0f && target <= 0.0f)
                continue;
            auto& phase = phases[i];
            // Phase step per sample. Offset 0 at octave 3 is 130.81 Hz, the C below middle C;
            // offset 9 gives 130.81 * 2^(9/12) = 220 Hz.
            const double step = juce::MathConstants<double>::twoPi * 130.81
                                * std::pow (2.0, (items[i].noteOffset + octaveShift) / 12.0) / rate;
            for (int s = 0; s < info.numSamples; ++s)
            {
                // Moves the level one step towards the target and clamps it there, so notes start
                // and stop without a click.
                level = level < target ? std::min (target, level + fadeIn) : std::max (target, level - fadeOut);
                // Too quiet to hear, so nothing is added and the phase waits. The fade above still
                // runs for each sample and takes the level on to zero.
                if (level < silent)
                    continue;
                // A voice peaks at 0.12, so eight held notes add up to at most 0.96.
                const float v = (float)std::sin (phase) * level;
                for (int c = 0; c < channels; ++c)
                    info.buffer->addSample (c, info.startSample + s, v);
                phase += step;
                // Keeps the phase small, so it stays precise in long notes. One subtraction is
                // enough while the frequency is below the sample rate.
                if (phase >= juce::MathConstants<double>::twoPi)
                    phase -= juce::MathConstants<double>::twoPi;
            }
        }
    }
    unlockAudio();
}

//==============================================================================
void KeyboardPianoDialogContent::resized()
{
    // At 960 x 650 the width is 920 and the centre 480, so the two buttons span 335 to 475 and 485
    // to 625.
    const int x0 = 20, w = getWidth() - 40, h = std::max (0, getHeight() - 40);
    const int top = std::min (h, 30);
    const int rowY = 8 + top / 2, c = x0 + w / 2;
    layoutBox.setBounds (x0, rowY, 230, 24);
    replayButton.setBounds (c - 145, rowY, 140, 24);
    clearButton.setBounds (c + 5, rowY, 140, 24);

    juce::Rectangle<int> rest (x0, 20 + top, std::max (0, w), h - top);
    // Capped at the height left, so a small window yields empty areas. At full size 580 px remain
    // below the top row: 180 for the picture, 120 for the wires, two gaps of 10 and 260 for the
    // piano.
    const auto take = [&rest] (int amount) { return rest.removeFromTop (std::min (amount, rest.getHeight())); };
    pictureArea = take (180);
    take (10);
    wiresArea = take (120);
    take (10);
    pianoArea = rest;
}

// A row outside 0 to 3 has length 0, which pictureKeyText relies on to return an empty text.
int KeyboardPianoDialogContent::pictureRowLength (int row)
{
    return row >= 0 && row < 4 ? (int)pictureRows()[(size_t)row].keys.size() : 0;
}

juce::String KeyboardPianoDialogContent::pictureKeyText (int row, int position)
{
    if (position < 0 || position >= pictureRowLength (row))
        return {};
    return pictureRows()[(size_t)row].keys[(size_t)position];
}

// Centres the 504 px block in the area. With the area at x = 20 and 920 wide it starts at 228, so
// position 2 of the second row, indented by 0.5, lies at 228 + 2.5 * 42 = 333.
juce::Rectangle<float> KeyboardPianoDialogContent::pictureKeyBounds (int row, int position) const noexcept
{
    const auto& a = pictureArea;
    const float indent = row >= 0 && row < 4 ? pictureRows()[(size_t)row].indent : 0.0f;
    const float x = (float)a.getX() + ((float)a.getWidth() - pictureWidth) / 2.0f + ((float)position + indent) * keyPitch;
    return {x, (float)a.getY() + 8.0f + (float)row * keyPitch, keySize, keySize};
}

juce::Rectangle<float> KeyboardPianoDialogContent::pianoKeyBounds (int index) const noexcept
{
    const float k = (float)pianoArea.getWidth() / (float)whiteKeyCount;
    // An octave is seven white keys wide. Index 13 sits at 7 + 0.5 white keys, and the added half
    // key puts its centre on the border between white keys 7 and 8. The index must not be
    // negative, as it subscripts the table.
    const float centre = (float)pianoArea.getX() + ((float)(index / 12) * 7.0f + semitonePlace[index % 12]) * k + k / 2.0f;
    const float height = (float)pianoArea.getHeight();
    if (isBlackOffset (index))
        return {centre - 0.3f * k, (float)pianoArea.getY(), 0.6f * k, 0.6f * height};
    // One pixel narrower than its share, which leaves a gap between neighbours.
    return {std::round (centre - k / 2.0f), (float)pianoArea.getY(), std::round (k - 1.0f), height};
}

int KeyboardPianoDialogContent::itemForLabel (const juce::String& text) const
{
    if (text.isEmpty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].label == text)
            return (int)i;
    return -1;
}

bool KeyboardPianoDialogContent::isFunctionKey (const juce::String& text) const
{
    // A letter that plays a note in the current layout counts as a note key, whatever else it may
    // be.
    if (itemForLabel (text) >= 0)
        return false;
    return text == "Z" || text == "X" || (layout == Virodad::TypingKeyboard::pianoRow && (text == "C" || text == "V"));
}

juce::String KeyboardPianoDialogContent::pianoKeyLabel (int index) const
{
    // At octave 3 the leftmost key is note 48, which is C with octave number 4 plus the naming
    // offset. Notes above 127 lie outside the MIDI range.
    const int m = index + 12 * (octave.load() + 1);
    if (m > 127)
        return "--";
    return juce::String (noteNames[m % 12]) + juce::String (m / 12 + Virodad::NoteNaming::getOctaveOffset());
}

//==============================================================================
void KeyboardPianoDialogContent::paint (juce::Graphics& g)
{
    // The order matters: the wires run over the picture, and the piano is painted last, over their
    // lower ends.
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
    paintPicture (g);
    if (!wiresCleared)
        paintWires (g);
    paintPiano (g);
}

void KeyboardPianoDialogContent::paintPicture (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto dark = darkAccent(), primary = palette.accent.primary;
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < pictureRowLength (row); ++k)
        {
            const auto text = pictureKeyText (row, k);
            const auto r = pictureKeyBounds (row, k);
            const int item = itemForLabel (text);
            const bool function = item < 0 && isFunctionKey (text);
            bool functionHeld = false;
            if (function)
                functionHeld = text == "Z" ? zHeld : text == "X" ? xHeld : text == "C" ? cHeld : vHeld;

            juce::Colour fill = palette.dialog.inputBg, outline = palette.combo.outline, ink (0xff888888);
            float outlineWidth = 1.0f;
            // A held key outranks a wired one, and a wired one outranks a function key.
            if ((item >= 0 && itemHeld (item)) || functionHeld)
            {
                fill = dark.brighter (0.3f);
                outline = primary;
                outlineWidth = 2.0f;
                ink = juce::Colours::white;
            }
            else if (item >= 0 && wireOf (item) != Wire::none)
            {
                fill = dark;
                outline = primary;
                ink = juce::Colour (0xffd2d2d2);
            }
            else if (function)
            {
                fill = palette.dialog.inputBg.brighter (0.08f);
                outline = primary.withAlpha (0.6f);
                ink = juce::Colour (0xffd2d2d2);
            }
            g.setColour (fill);
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (outline);
            g.drawRoundedRectangle (r, 4.0f, outlineWidth);
            g.setColour (ink);
            if (function)
            {
                // Two lines in a 38 px key: the letter sits at the bottom of the upper 20.9 px,
                // the function's name starts at 18.24.
                g.setFont (juce::Font (12.5f, juce::Font::bold));
                g.drawText (text, r.withHeight (20.9f), juce::Justification::centredBottom, false);
                g.setFont (juce::Font (9.0f));
                g.drawText (functionText (text), r.withTrimmedTop (18.24f), juce::Justification::centredTop, false);
            }
            else
            {
                g.setFont (juce::Font (13.0f, juce::Font::bold));
                g.drawText (text, r, juce::Justification::centred, false);
            }
        }
}

void KeyboardPianoDialogContent::paintWires (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const float k = (float)pianoArea.getWidth() / (float)whiteKeyCount;
    // Includes the wire now growing, if there is one. An empty list gives -1 and the loop doesn't
    // run.
    const int last = std::min (revealed, (int)items.size() - 1);
    for (int i = 0; i <= last; ++i)
    {
        const auto& item = items[(size_t)i];
        juce::Rectangle<float> key;
        bool pictured = false;
        // Finds the pictured key by its label; an item that isn't in the picture gets no wire.
        for (int row = 0; row < 4 && !pictured; ++row)
            for (int p = 0; p < pictureRowLength (row) && !pictured; ++p)
                if (pictureKeyText (row, p) == item.label)
                {
                    key = pictureKeyBounds (row, p);
                    pictured = true;
                }
        if (!pictured)
            continue;
        const bool growing = wireOf (i) == Wire::growing;
        const float grow = growing ? growth : 1.0f;
        const bool held = itemHeld (i);
        const int n = item.noteOffset;
        const juce::Point<float> start (key.getCentreX(), key.getBottom());
        // The same centre as in pianoKeyBounds, so the wire meets the middle of its key; the two
        // formulas must change together.
        const juce::Point<float> target ((float)pianoArea.getX() + ((float)(n / 12) * 7.0f + semitonePlace[((n % 12) + 12) % 12]) * k + k / 2.0f,
                                         (float)pianoArea.getY());
        // The tip travels along the straight line to the key: at 0.5 it is halfway.
        const auto end = start + (target - start) * grow;

        juce::Path wire;
        wire.startNewSubPath (start);
        // The first control point lies straight below the start, 40 percent of the way down; the
        // second lies straight above the tip. The wire therefore leaves and arrives vertically.
        wire.cubicTo (start.x, start.y + 0.8f * ((target.y + start.y) / 2.0f - start.y), end.x,
                      end.y - 0.2f * (target.y - start.y) * grow, end.x, end.y);
        auto colour = item.black ? palette.accent.secondary : palette.accent.primary;
        if (held)
            colour = colour.brighter (0.3f);
        else if (growing)
            colour = colour.withMultipliedAlpha (grow * 0.5f + 0.5f);
        g.setColour (colour);
        g.strokePath (wire, juce::PathStrokeType (held ? 2.5f : 1.5f));
        // The dot at the tip waits until the wire has left the pictured key.
        if (grow > 0.1f)
        {
            const float radius = held ? 4.0f : 3.0f;
            g.fillEllipse (end.x - radius, end.y - radius, radius * 2.0f, radius * 2.0f);
        }
    }
}

void KeyboardPianoDialogContent::paintPiano (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto dark = darkAccent();
    const float k = (float)pianoArea.getWidth() / (float)whiteKeyCount;
    const int detail = Virodad::keyLabelDetailLevel (k);
    // Several typing keys can play one note. The piano key counts as held if one of them is held,
    // but its wired state follows the first item in the list alone.
    const auto state = [this] (int index, bool& held, bool& wired)
    {
        held = wired = false;
        bool first = true;
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (items[i].noteOffset != index)
                continue;
            held = held || itemHeld ((int)i);
            if (first)
                wired = wireOf ((int)i) != Wire::none;
            first = false;
        }
    };

    // White keys first, then the black ones over them, in the reverse order of the hit test.
    for (int i = 0; i < pianoKeyCount; ++i)
    {
        if (isBlackOffset (i))
            continue;
        bool held, wired;
        state (i, held, wired);
        // Held outranks wired, as in the picture. For a key at rest, whiteKeyColour is told
        // whether it is a C.
        const auto base = held ? palette.accent.primary : wired ? dark.brighter (0.2f) : Virodad::whiteKeyColour (i % 12 == 0);
        const auto r = pianoKeyBounds (i);
        Virodad::paintPianoKeyVariant0 (g, r.toNearestInt(), 1, Virodad::PianoKeyColours::fromAccent (base), detail);
        g.setColour (juce::Colour (0xff999999));
        g.drawRect (r, 0.5f);
        g.setColour (held ? juce::Colours::white : juce::Colour (0xff444444));
        g.setFont (juce::Font (10.0f));
        // The name goes into the bottom 20 px, or the whole key if it is shorter.
        g.drawText (pianoKeyLabel (i), r.withTrimmedTop (std::max (0.0f, r.getHeight() - 20.0f)), juce::Justification::centred, false);
    }
    for (int i = 0; i < pianoKeyCount; ++i)
    {
        if (!isBlackOffset (i))
            continue;
        bool held, wired;
        state (i, held, wired);
        const auto colours = held    ? Virodad::PianoKeyColours::fromBase (dark.brighter (0.3f))
                             : wired ? Virodad::PianoKeyColours::fromBase (dark)
                                     : Virodad::PianoKeyColours::defaults();
        const auto r = pianoKeyBounds (i);
        Virodad::paintPianoKeyVariant1 (g, r.toNearestInt(), 1, colours, detail);
        if (held)
        {
            g.setColour (palette.accent.primary);
            g.drawRect (r, 0.5f);
        }
    }
}
