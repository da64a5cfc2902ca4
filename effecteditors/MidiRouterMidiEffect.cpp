/*
 * Edits a MidiRouterState through a message filter menu, a note range and one row of controls per
 * output. A user's edit changes state first and then reports the result of getState() through
 * onStateChanged. State coming in through setState takes the opposite path: it updates the
 * controls and reports nothing back, with suppressUpdates raised so that handlers ignore the
 * refresh. Rows and state.outputs are paired by index, so a change in the number of outputs needs
 * rebuildRows, while a change of targets or values needs just refreshRows.
 */
#include "effecteditors/MidiRouterMidiEffect.h"

#include "Common/TargetKeys.h"

#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteSelector.h"
#include "widgets/ValueTexts.h"

namespace
{
// Indexed by message kind, in the same order as the flags array in kindFlag. Reordering one
// without the other would make a menu entry switch a different kind from the one it names.
const char* const kindLabels[] = {"Notes (Note On/Off)", "Velocity", "Polyphonic Aftertouch", "Channel Pressure",
                                  "Pitch Bend", "Mod Wheel (CC1)", "Other Control Changes", "Program Change"};
constexpr int deviceItemBase = 1000; // add-menu ids: tracks from 1, devices from 1000

// Builds the string under which a destination is stored and compared. Type and id both go in, so a
// track and a device sharing an id still get different keys. applyDestinationChoice later splits
// the key back into those two parts.
juce::String keyFor (int type, const juce::String& id)
{
    return Virodad::routerTargetKey (type == MidiRouterState::Output::device ? 1 : 0, id);
}

juce::Image deleteImage()
{
    // ImageCache keeps the decoded picture, so asking again for each new row doesn't decode the
    // data each time. If the resource is absent the result is a null image, and the button is
    // built without a picture.
    int size = 0;
    if (const auto* data = BinaryData::getBinaryResource ("delete_png", size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
} // namespace

// The subscription's callback rewrites the two range buttons, whose captions depend on how notes
// are named and not just on the state.
MidiRouterMidiEffect::MidiRouterMidiEffect()
    : noteNamingSubscription ([this] { updateNoteRangeButtons(); })
{
    setSize (335, 320);
    if (const juce::Colour blue (0xff4aa6ff); accentColour != blue)
        accentColour = blue;
    addOutputButton.setTooltip (TRANS ("Add another track for this router to send MIDI to."));
    filterButton.setTooltip (TRANS ("Choose which kinds of MIDI message are allowed through."));
    lowNoteButton.setTooltip (TRANS ("Lowest note this router passes on. Notes below it reach no output."));
    highNoteButton.setTooltip (TRANS ("Highest note this router passes on. Notes above it reach no output."));
    for (auto* b : std::initializer_list<juce::Button*>{&addOutputButton, &filterButton, &lowNoteButton, &highNoteButton})
        addAndMakeVisible (*b);
    addOutputButton.onClick = [this] { showAddOutputMenu(); };
    filterButton.onClick = [this] { showFilterMenu(); };
    lowNoteButton.onClick = [this] { showNoteRangePicker (true); };
    highNoteButton.onClick = [this] { showNoteRangePicker (false); };
    filterButton.setButtonText (describeMessageFilter());
    updateNoteRangeButtons();
    // Comes last because it builds rows from state, then lays out and repaints the panel. The
    // earlier setSize call ran before the buttons were added as children.
    rebuildRows();
}

MidiRouterMidiEffect::~MidiRouterMidiEffect() = default;

// Maps a kind index to the address of its flag in state, so callers can read or write it without a
// switch. An index outside 0 to kindCount - 1 gives nullptr, which toggleMessageKind relies on to
// ignore bad input.
bool* MidiRouterMidiEffect::kindFlag (int kind)
{
    bool* flags[] = {&state.sendNotes,     &state.sendVelocity, &state.sendAftertouch, &state.sendChannelPressure,
                     &state.sendPitchBend, &state.sendModWheel, &state.sendOtherCC,    &state.sendProgramChange};
    return kind >= 0 && kind < kindCount ? flags[kind] : nullptr;
}

juce::String MidiRouterMidiEffect::describeMessageFilter() const
{
    // kindFlag hands out writable pointers and so isn't const. The cast lets this const method
    // share its mapping; the flags are only read here.
    auto& self = const_cast<MidiRouterMidiEffect&> (*this);
    int on = 0, last = -1;
    for (int k = 0; k < kindCount; ++k)
        if (*self.kindFlag (k))
        {
            ++on;
            last = k;
        }
    // The three special cases come before the general count. With one kind on, last holds its
    // index and the text is that kind's label plus "only"; with three on, the text begins "3 of".
    if (on == kindCount)
        return TRANS ("All messages");
    if (on == 0)
        return TRANS ("No messages (muted)");
    if (on == 1)
        return TRANS (kindLabels[last]) + TRANS (" only");
    return juce::String (on) + TRANS (" of ") + juce::String (kindCount) + TRANS (" message types");
}

// Common exit for edits. It stays silent while suppressUpdates is set, so code that is filling
// controls can't echo a change to the listener.
void MidiRouterMidiEffect::notifyStateChanged()
{
    if (!suppressUpdates && onStateChanged)
        onStateChanged (getState());
}

// A fresh router starts with a single output: the first available track, or the first device if
// there are no tracks. With neither list filled it starts with no outputs. The result depends on
// setAvailableTargets having been called, and the panel's own state isn't touched.
juce::var MidiRouterMidiEffect::getDefaultState() const
{
    MidiRouterState fresh;
    fresh.consumeInput = true;
    if (!trackTargets.empty())
        addRouterOutput (fresh, MidiRouterState::Output::track, trackTargets.front().first, trackTargets.front().second);
    else if (!deviceTargets.empty())
        addRouterOutput (fresh, MidiRouterState::Output::device, deviceTargets.front().first, deviceTargets.front().second);
    return fresh.toVar();
}

// Replaces the state without calling onStateChanged. An equal state returns at once, which keeps
// open controls undisturbed and stops a listener that sends the same state back from causing more
// work.
void MidiRouterMidiEffect::setState (const juce::var& json)
{
    auto next = MidiRouterState::fromVar (json);
    if (next == state)
        return;
    // The previous value is saved and put back at the end, not simply cleared, so that nested
    // calls such as refreshRows don't lift the suppression early.
    const bool was = suppressUpdates;
    suppressUpdates = true;
    // Compared with the number of rows, not with the old outputs, because after a removal the rows
    // lag behind state until the deferred rebuild. Indexing rows against the new outputs below
    // needs these two counts to be equal.
    const bool sameCount = next.outputs.size() == rows.size();
    state = std::move (next);
    filterButton.setButtonText (describeMessageFilter());
    updateNoteRangeButtons();
    if (sameCount)
    {
        // refreshRow fills the destination and channel boxes but leaves the toggle alone, so the
        // toggles are brought up to date here.
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->enabledToggle.setToggleState (state.outputs[i].enabled, juce::dontSendNotification);
        refreshRows();
        repaint();
    }
    else
        rebuildRows();
    suppressUpdates = was;
}

// Takes new destination lists and refills the boxes. The outputs in state are kept as they are:
// one whose target has vanished shows as missing, and matches again if the target returns.
void MidiRouterMidiEffect::setAvailableTargets (std::vector<Target> tracks, std::vector<Target> devices)
{
    if (tracks == trackTargets && devices == deviceTargets)
        return;
    const bool was = suppressUpdates;
    suppressUpdates = true;
    trackTargets = std::move (tracks);
    deviceTargets = std::move (devices);
    refreshRows();
    suppressUpdates = was;
}

// Looks a name up in the current lists. An unknown id gives an empty string, as does a target that
// has no name.
juce::String MidiRouterMidiEffect::targetDisplayName (int type, const juce::String& id) const
{
    for (const auto& t : type == MidiRouterState::Output::device ? deviceTargets : trackTargets)
        if (t.first == id)
            return t.second;
    return {};
}

// Produces the add menu as plain data, apart from showing it. A positive id is a destination, 0 a
// section heading, -1 a separator and -2 a disabled message. With base 1 the second track gets id
// 2; with deviceItemBase the third device gets id 1002.
std::vector<MidiRouterMidiEffect::MenuRow> MidiRouterMidiEffect::addOutputMenuRows() const
{
    std::vector<MenuRow> out;
    bool anySelectable = false;
    auto list = [&] (const std::vector<Target>& targets, int type, int base, const char* empty)
    {
        for (size_t i = 0; i < targets.size(); ++i)
        {
            auto name = targets[i].second.isNotEmpty() ? targets[i].second
                                                       : (type == MidiRouterState::Output::track ? TRANS (empty) : targets[i].first);
            // A destination already in use stays listed but disabled, so the user sees why it
            // can't be picked. One free entry in either list is enough to set anySelectable and
            // drop the closing message.
            const bool added = hasOutputTarget (state.outputs, type, targets[i].first, -1);
            if (added)
                name << TRANS (" (already added)");
            out.push_back ({base + (int) i, name, !added});
            anySelectable = anySelectable || !added;
        }
    };
    if (!trackTargets.empty())
    {
        out.push_back ({0, TRANS ("Tracks"), false});
        list (trackTargets, MidiRouterState::Output::track, 1, "(unnamed track)");
    }
    if (!deviceTargets.empty())
    {
        if (!trackTargets.empty())
            out.push_back ({-1, {}, false});
        out.push_back ({0, TRANS ("MIDI outputs"), false});
        list (deviceTargets, MidiRouterState::Output::device, deviceItemBase, "");
    }
    if (trackTargets.empty() && deviceTargets.empty())
        out.push_back ({-2, TRANS ("No destinations available"), false});
    else if (!anySelectable)
        out.push_back ({-2, TRANS ("All destinations already added"), false});
    return out;
}

// Turns a menu id back into a list position, testing the device range first. Id 1002 becomes
// device 2 and id 2 becomes track 1, counted from zero. The position is checked against the
// current lists, as these may have changed while the menu was open.
void MidiRouterMidiEffect::chooseAddOutputItem (int id)
{
    if (id >= deviceItemBase && id - deviceItemBase < (int) deviceTargets.size())
    {
        const auto& t = deviceTargets[(size_t) (id - deviceItemBase)];
        addOutput (MidiRouterState::Output::device, t.first, t.second.isNotEmpty() ? t.second : t.first);
    }
    else if (id >= 1 && id - 1 < (int) trackTargets.size())
    {
        const auto& t = trackTargets[(size_t) (id - 1)];
        addOutput (MidiRouterState::Output::track, t.first, t.second.isNotEmpty() ? t.second : TRANS ("(unnamed track)"));
    }
}

void MidiRouterMidiEffect::showAddOutputMenu()
{
    juce::PopupMenu menu;
    for (const auto& row : addOutputMenuRows())
    {
        if (row.id == 0)
            menu.addSectionHeader (row.text);
        else if (row.id == -1)
            menu.addSeparator();
        else
            menu.addItem (row.id < 0 ? 99999 : row.id, row.text, row.enabled);
    }
    // The menu outlives this call, and the panel may be deleted while it is open. The weak
    // reference then yields null and the choice is dropped. A result of 0 means the menu was
    // dismissed.
    juce::WeakReference<MidiRouterMidiEffect> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addOutputButton).withMinimumWidth (180),
                        [self] (int result)
                        {
                            if (auto* panel = self.get(); panel != nullptr && result > 0)
                                panel->chooseAddOutputItem (result);
                        });
}

void MidiRouterMidiEffect::addOutput (int type, const juce::String& id, const juce::String& name)
{
    const auto shown = name.isNotEmpty() ? name : targetDisplayName (type, id);
    // When the output is refused, the method leaves before rebuilding rows or telling the
    // listener.
    if (!addRouterOutput (state, type, id, shown))
        return;
    state.consumeInput = true;
    // Rows are rebuilt before the notification, so a listener that calls back into the panel finds
    // rows and outputs in step.
    rebuildRows();
    notifyStateChanged();
}

void MidiRouterMidiEffect::toggleMessageKind (int kind)
{
    if (auto* flag = kindFlag (kind))
    {
        *flag = !*flag;
        filterButton.setButtonText (describeMessageFilter());
        notifyStateChanged();
    }
}

// Sets the flags directly instead of toggling them one by one, so the listener gets one
// notification for the whole change.
void MidiRouterMidiEffect::setAllMessageKinds (bool on)
{
    for (int k = 0; k < kindCount; ++k)
        *kindFlag (k) = on;
    filterButton.setButtonText (describeMessageFilter());
    notifyStateChanged();
}

void MidiRouterMidiEffect::showFilterMenu()
{
    juce::PopupMenu menu;
    // Ids are the kind index plus one because 0 is what a dismissed menu returns; the callback
    // subtracts the one again. The two bulk commands use 100 and 101, well clear of the kinds.
    for (int k = 0; k < kindCount; ++k)
        menu.addItem (k + 1, TRANS (kindLabels[k]), true, *kindFlag (k));
    menu.addSeparator();
    menu.addItem (100, TRANS ("Enable all"));
    menu.addItem (101, TRANS ("Disable all"));
    juce::WeakReference<MidiRouterMidiEffect> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&filterButton).withMinimumWidth (filterButton.getWidth()),
                        [self] (int result)
                        {
                            auto* panel = self.get();
                            if (panel == nullptr || result == 0)
                                return;
                            if (result == 100 || result == 101)
                                panel->setAllMessageKinds (result == 100);
                            else
                                panel->toggleMessageKind (result - 1);
                        });
}

void MidiRouterMidiEffect::showNoteRangePicker (bool low)
{
    // The call-out box takes ownership of the picker and can outlast the panel, so the picker's
    // callback holds a weak reference.
    juce::WeakReference<MidiRouterMidiEffect> self (this);
    auto picker = std::make_unique<NoteSelector> (low ? state.noteRangeLow : state.noteRangeHigh,
                                                  [self, low] (int note)
                                                  {
                                                      if (auto* panel = self.get())
                                                          panel->commitNoteBound (low, note);
                                                  });
    auto& anchor = low ? lowNoteButton : highNoteButton;
    // With no parent component given, the box is placed on the desktop, hence the anchor's bounds
    // in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (picker), anchor.getScreenBounds(), nullptr);
}

// Stores one bound and keeps low at or below high by moving the other along when they would cross.
// From a range of 40 to 60, a new low of 72 gives 72 to 72, and a new high of 30 gives 30 to 30.
// Equal bounds are allowed and leave a single note.
void MidiRouterMidiEffect::commitNoteBound (bool low, int note)
{
    note = juce::jlimit (0, 127, note);
    if (low)
    {
        state.noteRangeLow = note;
        state.noteRangeHigh = juce::jmax (state.noteRangeHigh, note);
    }
    else
    {
        state.noteRangeHigh = note;
        state.noteRangeLow = juce::jmin (state.noteRangeLow, note);
    }
    updateNoteRangeButtons();
    notifyStateChanged();
}

void MidiRouterMidiEffect::updateNoteRangeButtons()
{
    lowNoteButton.setButtonText (Virodad::noteNameWithOctave (state.noteRangeLow));
    highNoteButton.setButtonText (Virodad::noteNameWithOctave (state.noteRangeHigh));
}

// Creates the controls for one output and wires them up. The handlers capture the index by value,
// so they're right only while outputs keep their positions; after a removal the rows must be
// created afresh. Destinations are left for refreshRow to fill in.
std::unique_ptr<MidiRouterMidiEffect::OutputRow> MidiRouterMidiEffect::createRow (int index)
{
    const auto image = deleteImage();
    auto row = std::make_unique<OutputRow>();
    row->enabledToggle.setToggleState (state.outputs[(size_t) index].enabled, juce::dontSendNotification);
    row->destinationBox.setTextWhenNothingSelected (TRANS ("(no destination)"));
    // ComboBox reserves id 0 for no selection, so Thru takes 1 and channel c takes c + 1. Channel
    // 10 therefore has id 11, and applyChannelChoice undoes the shift.
    row->channelBox.addItem (TRANS ("Thru"), 1);
    for (int c = 1; c <= 16; ++c)
        row->channelBox.addItem (TRANS ("Ch ") + juce::String (c), c + 1);
    row->removeButton.setImages (false, true, true, image, 0.5f, {}, image, 0.8f, {}, image, 1.0f, {});
    row->removeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    row->removeButton.setTooltip (TRANS ("Remove output"));
    row->enabledToggle.onClick = [this, index] { applyEnabledToggle (index); };
    row->destinationBox.onChange = [this, index] { applyDestinationChoice (index); };
    row->channelBox.onChange = [this, index] { applyChannelChoice (index); };
    row->removeButton.onClick = [this, index] { removeOutput (index); };
    for (juce::Component* c : std::initializer_list<juce::Component*>{&row->enabledToggle, &row->destinationBox,
                                                                      &row->channelBox, &row->removeButton})
        addAndMakeVisible (c);
    return row;
}

// Discards the rows and creates one per output, which also renews the indices held by their
// handlers. It destroys the controls, so it must not run from inside a click on one of them;
// removeOutput defers it for that reason.
void MidiRouterMidiEffect::rebuildRows()
{
    for (auto& r : rows)
        for (juce::Component* c : std::initializer_list<juce::Component*>{&r->enabledToggle, &r->destinationBox,
                                                                          &r->channelBox, &r->removeButton})
            removeChildComponent (c);
    rows.clear();
    ++rowBuildCount;
    for (size_t i = 0; i < state.outputs.size(); ++i)
        rows.push_back (createRow ((int) i));
    refreshRows();
    resized();
    repaint();
    // New rows take the bypass look like the rest of the panel.
    updateMutedLook();
}

void MidiRouterMidiEffect::refreshRows()
{
    const bool was = suppressUpdates;
    suppressUpdates = true;
    // A removal rebuilds the rows later: until then a row may have no route.
    const int count = (int) juce::jmin (rows.size(), state.outputs.size());
    for (int i = 0; i < count; ++i)
        refreshRow (i);
    suppressUpdates = was;
}

// Fills a row's boxes from the target lists and selects what state holds, without sending change
// messages. Index i must be valid for both rows and state.outputs; refreshRows sees to that by
// stopping at the smaller count.
void MidiRouterMidiEffect::refreshRow (int i)
{
    auto& row = *rows[(size_t) i];
    const auto& output = state.outputs[(size_t) i];
    auto& box = row.destinationBox;
    box.clear (juce::dontSendNotification);
    int id = 1, selected = 0;
    const auto wanted = keyFor (output.type, output.targetId);
    // A box item carries just a text and a number, so the destination's key is kept in the box's
    // properties under that number. Ids run on from 1 across both sections, and headings take
    // none. If two entries share the wanted key, the first is selected.
    auto add = [&] (const juce::String& text, const juce::String& key, bool enabled)
    {
        box.addItem (text, id);
        box.setItemEnabled (id, enabled);
        box.getProperties().set (Virodad::routerTargetKeyProperty (id), key);
        if (key == wanted && selected == 0)
            selected = id;
        ++id;
    };
    if (!trackTargets.empty())
    {
        box.addSectionHeading (TRANS ("Instrument Tracks"));
        for (const auto& t : trackTargets)
            add (t.second.isNotEmpty() ? t.second : TRANS ("(unnamed)"), keyFor (MidiRouterState::Output::track, t.first), true);
    }
    if (!deviceTargets.empty())
    {
        box.addSectionHeading (TRANS ("MIDI Outputs"));
        for (const auto& t : deviceTargets)
            add (t.second.isNotEmpty() ? t.second : t.first, keyFor (MidiRouterState::Output::device, t.first), true);
    }
    // A target that is no longer listed gets a disabled entry, so the route keeps showing its last
    // known name, or its id if it has none. An output without a target id leaves selected at 0,
    // and the box shows its "(no destination)" text.
    if (selected == 0 && output.targetId.isNotEmpty())
        add ("(missing: " + (output.targetName.isNotEmpty() ? output.targetName : output.targetId) + ")", wanted, false);
    box.setSelectedId (selected, juce::dontSendNotification);
    row.channelBox.setSelectedId (output.remapChannel <= 0 ? 1 : output.remapChannel + 1, juce::dontSendNotification);
}

// Finds the item whose stored key matches the output in state. The result 0 means no match or a
// bad index, and passing it to setSelectedId clears the selection.
int MidiRouterMidiEffect::findTargetItemId (int i) const
{
    if (i < 0 || i >= (int) rows.size() || i >= (int) state.outputs.size())
        return 0;
    const auto& box = rows[(size_t) i]->destinationBox;
    const auto wanted = keyFor (state.outputs[(size_t) i].type, state.outputs[(size_t) i].targetId);
    for (int id = 1; id <= box.getNumItems(); ++id)
        if (box.getProperties()[Virodad::routerTargetKeyProperty (id)].toString() == wanted)
            return id;
    return 0;
}

void MidiRouterMidiEffect::applyEnabledToggle (int i)
{
    if (suppressUpdates || getRow (i) == nullptr)
        return;
    state.outputs[(size_t) i].enabled = rows[(size_t) i]->enabledToggle.getToggleState();
    state.consumeInput = true;
    notifyStateChanged();
}

// Reads the key stored for the selected item and moves the output to that target. An item without
// a key changes nothing.
void MidiRouterMidiEffect::applyDestinationChoice (int i)
{
    if (suppressUpdates || getRow (i) == nullptr)
        return;
    auto& box = rows[(size_t) i]->destinationBox;
    const auto key = box.getProperties()[Virodad::routerTargetKeyProperty (box.getSelectedId())].toString();
    if (key.isEmpty())
        return;
    const int type = key.startsWith ("device:") ? MidiRouterState::Output::device : MidiRouterState::Output::track;
    // Cuts at the first colon only, so an id that contains colons survives: "device:a:b" gives the
    // id "a:b".
    const auto id = key.fromFirstOccurrenceOf (":", false, false);
    // If the new target is refused, the box already displays the user's pick, so it is set back to
    // the target still held in state and no change is reported.
    if (!retargetRouterOutput (state, i, key, targetDisplayName (type, id)))
    {
        box.setSelectedId (findTargetItemId (i), juce::dontSendNotification);
        return;
    }
    state.consumeInput = true;
    notifyStateChanged();
}

void MidiRouterMidiEffect::applyChannelChoice (int i)
{
    if (suppressUpdates || getRow (i) == nullptr)
        return;
    const int id = rows[(size_t) i]->channelBox.getSelectedId();
    // Thru has id 1 and is stored as 0, as is no selection; id 11 is stored as channel 10. The
    // upper limit holds the result to 16.
    state.outputs[(size_t) i].remapChannel = id < 2 ? 0 : juce::jmin (16, id - 1);
    state.consumeInput = true;
    notifyStateChanged();
}

// Drops the output from state and reports it at once, while the row's controls stay until the
// message loop runs the rebuild. In between there is one row more than there are outputs, so code
// that walks both must check both sizes.
void MidiRouterMidiEffect::removeOutput (int i)
{
    if (suppressUpdates || i < 0 || i >= (int) state.outputs.size())
        return;
    state.outputs.erase (state.outputs.begin() + i);
    state.consumeInput = true;
    if (onStateChanged)
        onStateChanged (getState());
    // The clicked row must outlive its click.
    juce::WeakReference<MidiRouterMidiEffect> self (this);
    juce::MessageManager::callAsync ([self]
                                     {
                                         if (auto* panel = self.get())
                                             panel->rebuildRows();
                                     });
}

// Enables or disables the panel's buttons and each row's controls according to the slot's mute.
// Controls are greyed out and keep their values, and state isn't changed.
void MidiRouterMidiEffect::updateEnabledStates()
{
    const bool on = !isSlotMuted();
    for (auto* b : std::initializer_list<juce::Component*>{&addOutputButton, &filterButton, &lowNoteButton, &highNoteButton})
        b->setEnabled (on);
    for (auto& r : rows)
        for (juce::Component* c : std::initializer_list<juce::Component*>{&r->enabledToggle, &r->destinationBox,
                                                                          &r->channelBox, &r->removeButton})
            c->setEnabled (on);
}

// Shows or hides the controls, then stacks them from the top of the content area. paint takes its
// label positions from the bounds set here, so sizes changed in one must be matched in the other.
void MidiRouterMidiEffect::resized()
{
    std::vector<juce::Component*> all{&addOutputButton, &filterButton, &lowNoteButton, &highNoteButton};
    for (auto& r : rows)
        for (juce::Component* c : std::initializer_list<juce::Component*>{&r->enabledToggle, &r->destinationBox,
                                                                          &r->channelBox, &r->removeButton})
            all.push_back (c);
    for (auto* c : all)
        c->setVisible (!collapsed);
    if (collapsed)
    {
        layoutCollapsedHeader();
        return;
    }
    auto body = getContentBounds();
    layoutHeader (body);
    // Cuts a gap and then a strip from the top of the body. Both are limited to the height left,
    // so a panel that is too short gives strips of zero height at the end, not rows that overlap.
    auto take = [&body] (int gap, int h)
    {
        body.removeFromTop (juce::jmin (gap, body.getHeight()));
        return body.removeFromTop (juce::jmin (h, body.getHeight()));
    };
    auto filterRow = take (6, 22);
    filterRow.removeFromLeft (44);
    filterButton.setBounds (filterRow);
    auto rangeRow = take (4, 22);
    rangeRow.removeFromLeft (44);
    // Halves what remains beside the 14 pixel dash, but keeps the low button at least 24 wide
    // where there is room. A width of 200 gives 93; 40 would give 13 and is raised to 24; 20 gives
    // the low button all 20.
    const int lowW = juce::jlimit (juce::jmin (24, rangeRow.getWidth()), rangeRow.getWidth(), (rangeRow.getWidth() - 14) / 2);
    lowNoteButton.setBounds (rangeRow.removeFromLeft (lowW));
    rangeRow.removeFromLeft (14);
    highNoteButton.setBounds (rangeRow);
    auto header = take (6, 16);
    addOutputButton.setBounds (header.removeFromRight (72));
    // Reserves the strip for the column headings that paint draws; no control is placed in it.
    take (2, 14);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The fixed-width controls are cut from both ends first, and the destination box takes
        // whatever is left in the middle.
        auto r = take (2, 22);
        auto& row = *rows[i];
        row.enabledToggle.setBounds (r.removeFromLeft (20));
        r.removeFromLeft (2);
        row.removeButton.setBounds (r.removeFromRight (24));
        r.removeFromRight (2);
        row.channelBox.setBounds (r.removeFromRight (64));
        r.removeFromRight (2);
        row.destinationBox.setBounds (r);
    }
}

void MidiRouterMidiEffect::paint (juce::Graphics& g)
{
    paintBackground (g);
    if (collapsed)
        return;
    const auto& palette = ThemePalette::instance();
    g.setFont (juce::Font (12.0f));
    g.setColour (palette.text.label);
    // Labels are placed from the controls' own bounds, so they follow the layout. When collapsed
    // those bounds are stale, which is why the method has returned by now.
    const auto filter = filterButton.getBounds(), range = lowNoteButton.getBounds(), header = addOutputButton.getBounds();
    const int left = getContentBounds().getX();
    g.drawText (TRANS ("Filter"), left, filter.getY(), 44, filter.getHeight(), juce::Justification::centredLeft);
    g.drawText (TRANS ("Range"), left, range.getY(), 44, range.getHeight(), juce::Justification::centredLeft);
    g.drawText (TRANS ("Outputs"), left, header.getY(), 80, header.getHeight(), juce::Justification::centredLeft);
    g.setColour (palette.text.muted);
    g.drawText ("-", range.getRight(), range.getY(), 14, range.getHeight(), juce::Justification::centred);
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    const int headingY = header.getBottom() + 2;
    // Lines the headings up with the row columns: 22 is the toggle's 20 plus its gap of 2, and the
    // right side takes off the remove button, a gap and the channel box.
    const int destX = left + 22, channelX = getContentBounds().getRight() - 24 - 2 - 64;
    g.drawText (TRANS ("Destination"), destX, headingY, 100, 14, juce::Justification::centredLeft);
    g.drawText (TRANS ("Ch"), channelX, headingY, 64, 14, juce::Justification::centredLeft);
}
