/*
 * Turns clicks, computer keys, MIDI input and polled notes into one picked note. They all end as a
 * noteOn in keyboardState, which calls handleNoteOn to update the highlight and label and start a
 * delayed commit. Messages from MIDI threads wait in a locked queue until timerCallback takes
 * them; polled notes get a timed release. The default device manager and the keyboard octave are
 * read at construction, so a change reaches pickers opened later.
 */
#include "widgets/NoteSelector.h"

#include "theme/ThemePalette.h"

namespace
{
// The lock guards the list against a broadcast that runs while a picker opens or closes. A
// broadcast takes it before each picker's incomingLock, so keep that order.
struct LiveSelectors
{
    juce::CriticalSection lock;
    juce::Array<NoteSelector*> list;
};

LiveSelectors& liveSelectors()
{
    static LiveSelectors s;
    return s;
}

std::atomic<juce::AudioDeviceManager*>& defaultDeviceManager()
{
    static std::atomic<juce::AudioDeviceManager*> m{nullptr};
    return m;
}

std::atomic<int>& computerKeyboardOctave()
{
    static std::atomic<int> octave{3};
    return octave;
}

// The width of the display under the mouse less 80, but at least 320: 1920 gives 1840. The primary
// display, then a plain 1920, stand in when no display is found.
int pickerWidth()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    const int width = display != nullptr ? display->userArea.getWidth() : 1920;
    return juce::jmax (320, width - 80);
}

using Virodad::NoteNaming::noteName;
} // namespace

NoteSelector::Keyboard::Keyboard (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
}

void NoteSelector::Keyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                            bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    drawNoteMarks (g, note, area);
}

void NoteSelector::Keyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                            bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    drawNoteMarks (g, note, area);
}

void NoteSelector::Keyboard::drawNoteMarks (juce::Graphics& g, int note, juce::Rectangle<float> area)
{
    const auto& palette = ThemePalette::instance();
    const float h = area.getHeight();
    if (note == highlightedNote)
    {
        // On a key 100 high the highlight fills the bottom 16 pixels and outlines the other 84.
        // The band for marked notes takes 6 and is drawn later, so it stays visible on a key that
        // has both.
        const float band = juce::jmin (h, juce::jmax (h * 0.16f, 4.0f));
        g.setColour (palette.accent.primary);
        g.fillRect (area.withTop (area.getBottom() - band));
        g.drawRect (area.withBottom (area.getBottom() - band), 1.0f);
    }
    if (std::find (markedNotes.begin(), markedNotes.end(), note) != markedNotes.end())
    {
        const float band = juce::jmin (h, juce::jmax (h * 0.06f, 2.0f));
        g.setColour (palette.text.muted.withAlpha (0.8f));
        g.fillRect (area.withTop (area.getBottom() - band));
    }
}

NoteSelector::NoteSelector (int initialNote, std::function<void (int)> select, Options options)
    : deviceManager (options.deviceManager != nullptr ? options.deviceManager : defaultDeviceManager().load()),
      currentNote (initialNote), onSelect (std::move (select)), pollNotes (std::move (options.pollNotes)),
      scheduleAfterDelay (std::move (options.scheduleAfterDelay)),
      noteNamingSubscription ([this]
                              {
                                  // An offset of -2 gives 3, so middle C reads C3. keyboard is
                                  // still null when this lambda is made; that holds because it
                                  // runs only on a naming change, not during construction.
                                  keyboard->setOctaveForMiddleC (Virodad::NoteNaming::getOctaveOffset() + 5);
                                  updateLabel();
                              })
{
    keyboard = std::make_unique<Keyboard> (keyboardState);
    keyboard->setAvailableRange (0, 127);
    keyboard->setLowestVisibleKey (0);
    const int w = pickerWidth();
    // Notes 0 to 127 have 75 white keys. A width of 1840 gives 24.3, capped at 12, so 900 in all;
    // 320 gives 4.05, raised to 7, so 525, which does not fit and brings up the scroll buttons.
    float keyWidth = juce::jlimit (7.0f, 12.0f, (float) (w - 16) / 75.0f);
    keyboard->setKeyWidth (keyWidth);
    float total = keyboard->getTotalKeyboardWidth();
    if (total + 16.0f > (float) w && keyWidth > 7.0f)
    {
        keyWidth = juce::jmax (7.0f, keyWidth * (float) (w - 16) / std::ceil (total));
        keyboard->setKeyWidth (keyWidth);
        total = keyboard->getTotalKeyboardWidth();
    }
    keyboard->setScrollButtonsVisible (total + 16.0f > (float) w);

    const auto& palette = ThemePalette::instance();
    keyboard->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, palette.accent.primary.withAlpha (0.6f));
    keyboard->setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
                         palette.accent.primary.withAlpha (0.25f));
    keyboard->setColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, palette.button.background);
    keyboard->setColour (juce::MidiKeyboardComponent::upDownButtonArrowColourId, palette.button.text);
    keyboard->highlightedNote = initialNote;
    keyboard->markedNotes = options.markedNotes;
    keyboard->setOctaveForMiddleC (Virodad::NoteNaming::getOctaveOffset() + 5);

    keyboard->clearKeyMappings();
    keyboard->setKeyPressBaseOctave (0); // the offsets below are whole note numbers
    // Octave 3 gives base 60: q is 60, s is 60 - 11 = 49 and p is 60 + 16 = 76. keys and offsets
    // pair up by index, so change them together.
    const int base = (computerKeyboardOctave().load() + 2) * 12;
    const char keys[] = "sdcvgbhnjmq2w3er5t6y7ui9o0p";
    const int offsets[] = {-11, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (size_t i = 0; i < sizeof (offsets) / sizeof (offsets[0]); ++i)
        keyboard->setKeyPressForNote (juce::KeyPress (keys[i]), base + offsets[i]);

    keyboardState.addListener (this);
    if (deviceManager != nullptr)
        deviceManager->addMidiInputDeviceCallback ({}, this);
    {
        const juce::ScopedLock sl (liveSelectors().lock);
        liveSelectors().list.add (this);
    }
    // This sink ignores its notes, so what the source reports here does not count as a pick.
    if (pollNotes)
        pollNotes ([] (int, float) {});
    startTimerHz (60);

    label.setFont (juce::Font (16.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, palette.text.title);
    addAndMakeVisible (label);
    addAndMakeVisible (*keyboard);
    updateLabel();
    // Comes last, since setSize leads to resized, which lays out the keyboard made above.
    setSize (juce::jmin (w, (int) std::ceil (total) + 16), 120);
}

NoteSelector::NoteSelector (int initialNote, std::function<void (int)> select)
    : NoteSelector (initialNote, std::move (select), Options())
{
}

// Leaves the list first, so no broadcast can queue into a picker that is being torn down. The MIDI
// callback and the state listener hold bare pointers to this and must go too.
NoteSelector::~NoteSelector()
{
    {
        const juce::ScopedLock sl (liveSelectors().lock);
        liveSelectors().list.removeAllInstancesOf (this);
    }
    stopTimer();
    if (deviceManager != nullptr)
        deviceManager->removeMidiInputDeviceCallback ({}, this);
    keyboardState.removeListener (this);
}

void NoteSelector::setDefaultDeviceManager (juce::AudioDeviceManager* manager) { defaultDeviceManager().store (manager); }
void NoteSelector::setComputerKeyboardOctave (int octave) { computerKeyboardOctave().store (octave); }

void NoteSelector::updateLabel()
{
    if (currentNote < 0)
        label.setText (TRANS ("Click a key or play a MIDI note"), juce::dontSendNotification);
    else
        label.setText ((hasSelection ? TRANS ("Selected: ") : TRANS ("Current: ")) + noteName (currentNote) + " ("
                           + juce::String (currentNote) + ")",
                       juce::dontSendNotification);
}

// Runs inside keyboardState.noteOn, whatever the source. A repeat of the same note skips the
// repaint but still schedules a commit, so the 150 ms start over.
void NoteSelector::handleNoteOn (juce::MidiKeyboardState*, int, int note, float)
{
    hasSelection = true;
    currentNote = note;
    if (keyboard->highlightedNote != note)
    {
        keyboard->highlightedNote = note;
        keyboard->repaint();
    }
    updateLabel();
    scheduleCommit (note);
}

// Each pick raises the generation, and a task acts only if its own number is still current. With
// 60 picked at 0 ms and 64 at 100 ms, the task at 150 finds generation 2 instead of 1 and does
// nothing; the one at 250 commits 64. Tasks share ownership of pendingCommit and do not touch the
// picker, which may be gone by then.
void NoteSelector::scheduleCommit (int note)
{
    if (!onSelect)
        return;
    if (pendingCommit == nullptr)
    {
        pendingCommit = std::make_shared<PendingCommit>();
        pendingCommit->callback = onSelect;
    }
    pendingCommit->note = note;
    const int g = ++pendingCommit->generation;
    auto task = [pending = pendingCommit, g]
    {
        if (pending->generation == g && pending->callback)
            pending->callback (pending->note);
    };
    if (scheduleAfterDelay)
        scheduleAfterDelay (150, task);
    else
        juce::Timer::callAfterDelay (150, task);
}

void NoteSelector::queue (const juce::MidiMessage& message)
{
    if (!message.isNoteOnOrOff())
        return;
    const juce::ScopedLock sl (incomingLock);
    incoming.addEvent (message, 0);
}

void NoteSelector::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) { queue (message); }

void NoteSelector::broadcastMidiMessage (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (liveSelectors().lock);
    for (auto* s : liveSelectors().list)
        s->queue (message);
}

// A fed note is let go after 400 ms, unless it repeats, which renews the time, or a zero velocity
// ends it sooner. Other notes stay down until their own note-off.
void NoteSelector::showNoteActivity (int note, float velocity, bool fed)
{
    if (note < 0 || note > 127)
        return;
    if (velocity > 0.0f)
    {
        keyboardState.noteOn (1, note, velocity);
        if (fed)
            releaseTimes[note] = juce::Time::getMillisecondCounterHiRes() + 400.0;
    }
    else
    {
        keyboardState.noteOff (1, note, 0.0f);
        releaseTimes.erase (note);
    }
}

void NoteSelector::timerCallback()
{
    juce::MidiBuffer taken;
    {
        // Swapping keeps the lock short and lets the listeners run without it.
        const juce::ScopedLock sl (incomingLock);
        taken.swapWith (incoming);
    }
    for (const auto meta : taken)
    {
        const auto m = meta.getMessage();
        showNoteActivity (m.getNoteNumber(), m.isNoteOn() ? m.getFloatVelocity() : 0.0f, false);
    }
    if (pollNotes)
        pollNotes ([this] (int note, float velocity) { showNoteActivity (note, velocity, true); });
    const double now = juce::Time::getMillisecondCounterHiRes();
    for (auto it = releaseTimes.begin(); it != releaseTimes.end();)
    {
        if (now >= it->second)
        {
            keyboardState.noteOff (1, it->first, 0.0f);
            it = releaseTimes.erase (it);
        }
        else
            ++it;
    }
    // keyboardState also queues its notes for an audio block. Draining them into a buffer that is
    // thrown away empties that queue, as the picker only displays notes.
    juce::MidiBuffer scratch;
    keyboardState.processNextMidiBuffer (scratch, 0, 1, true);
}

void NoteSelector::resized()
{
    label.setBounds (8, 8, juce::jmax (0, getWidth() - 16), juce::jmin (28, juce::jmax (0, getHeight() - 16)));
    keyboard->setBounds (8, label.getBottom() + 4, juce::jmax (0, getWidth() - 16),
                         juce::jmax (0, getHeight() - label.getBottom() - 4 - 16 + 8));
}
