/*
 * Shows one shortcut entry and turns clicks and captured keys into calls on the editor. The editor
 * passes an entry to show, which copies it and decides which controls are visible. A recorded key
 * goes from the capture box to the editor, which answers with a fresh show or with showConflict.
 * Painting and child placement both take their rows from layoutRows, so drawn text and buttons
 * line up. The panel changes bindings only through the editor and its registry, and then waits to
 * be shown the new state.
 */
#include "widgets/KeyboardShortcutsEditor.h"

#include "widgets/KeyboardShortcutsTheme.h"

namespace Virodad
{
namespace
{
constexpr int margin = 18;
constexpr int recordWidth = 84, captureRowMaxWidth = 300, removeWidth = 80, smallButtonWidth = 84, resetMaxWidth = 150;
// The key caps stop this far before the right margin, leaving room for "Remove".
constexpr int keyRowRightReserve = 86;

// Buttons are added hidden; show and showConflict later decide which appear. Since they refuse
// keyboard focus, Space or Return cannot press one while a key is being recorded.
void styleButton (juce::TextButton& button, juce::Component& parent)
{
    button.setWantsKeyboardFocus (false);
    parent.addChildComponent (button);
}
} // namespace

// Listens for one key while recording; Escape cancels.
class KeyboardShortcutsEditor::DetailPanel::CaptureBox : public juce::Component
{
public:
    // Key presses reach this box only while it has the focus, which the editor's startCapture
    // requests.
    CaptureBox() { setWantsKeyboardFocus (true); }

    // Both callbacks may be empty; keyPressed tests them before calling.
    std::function<void (const juce::KeyPress&)> onKeyCaptured;
    std::function<void()> onCancel;
    // Set from outside through setListening, and dropped by keyPressed as soon as one key arrives.
    bool listening = false;

    void paint (juce::Graphics& g) override
    {
        const auto theme = KeyboardShortcutsTheme::roles();
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (juce::Colour (listening ? 0xff0c1622 : 0xff0b0b0b));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (listening ? theme.accent : theme.border);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
        g.setColour (listening ? juce::Colour (0xffbfe0ff) : theme.dimText);
        g.setFont (juce::Font (12.5f));
        g.drawText (listening ? TRANS ("Listening...") : TRANS ("Press a key..."), getLocalBounds().withTrimmedLeft (10),
                    juce::Justification::centredLeft, true);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        // Returning false lets the key travel on to the parent components when nothing is being
        // recorded.
        if (!listening)
            return false;
        // Cleared before the callback runs, so one recording takes one key. This does not touch
        // the Record button, whose text returns when the editor calls setListening (false) from
        // either callback.
        listening = false;
        repaint();
        // Only the key code is compared, so Escape with a modifier cancels as well, and Escape
        // cannot be recorded as a shortcut.
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            if (onCancel)
                onCancel();
        }
        else if (onKeyCaptured)
            onKeyCaptured (key);
        // The key counts as used even with no callback set, so it is not passed on to a parent.
        return true;
    }
};

KeyboardShortcutsEditor::DetailPanel::DetailPanel (KeyboardShortcutsEditor& e) : editor (e)
{
    captureBox = std::make_unique<CaptureBox>();
    captureBox->onKeyCaptured = [this] (const juce::KeyPress& key) { editor.onKeyCaptured (key); };
    captureBox->onCancel = [this] { editor.stopCapture(); };
    // Hidden until show receives an entry that is not reserved.
    addChildComponent (*captureBox);

    for (auto* b : {&recordButton, &removeButton, &resetButton, &reassignButton, &cancelButton})
        styleButton (*b, *this);
    reassignButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe2b04a));
    reassignButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffe2b04a));
    reassignButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff241c05));
    reassignButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff241c05));
    // The themed look keeps its own colour only for a button that is on.
    reassignButton.setToggleState (true, juce::dontSendNotification);

    recordButton.onClick = [this] { editor.startCapture(); };
    cancelButton.onClick = [this] { editor.stopCapture(); };
    reassignButton.onClick = [this] { editor.reassign(); };
    removeButton.onClick = [this]
    {
        if (editor.selectedCommandId.isEmpty())
            return;
        // Changing the registry alone would leave the editor's list, the tree rows and this
        // panel's entry with the old key, as all three are copies. The refresh renews them.
        editor.registry.clearBinding (editor.selectedCommandId);
        editor.refresh();
    };
    resetButton.onClick = [this]
    {
        if (editor.selectedCommandId.isEmpty())
            return;
        editor.registry.resetToDefault (editor.selectedCommandId);
        editor.refresh();
    };
}

// Defined here because the unique_ptr needs the full CaptureBox type to delete it, and the header
// only declares that class.
KeyboardShortcutsEditor::DetailPanel::~DetailPanel() = default;

// Returned as a plain Component so that the editor can focus the box without knowing its class.
juce::Component& KeyboardShortcutsEditor::DetailPanel::getCaptureBox() noexcept
{
    return *captureBox;
}

bool KeyboardShortcutsEditor::DetailPanel::isListening() const noexcept
{
    return captureBox->listening;
}

// Changes only the button text and the box. Focus and the editor's pending key are left to the
// caller.
void KeyboardShortcutsEditor::DetailPanel::setListening (bool listening)
{
    recordButton.setButtonText (listening ? TRANS ("Stop") : TRANS ("Record"));
    captureBox->listening = listening;
    captureBox->repaint();
}

// Ends any recording and conflict first, so neither carries over to another command. Null is
// allowed and leaves just the hint to select a command. The entry is copied because the pointer
// leads into the editor's list, which the next refresh replaces.
void KeyboardShortcutsEditor::DetailPanel::show (const ShortcutRegistry::Entry* shown)
{
    setListening (false);
    clearConflict();
    hasEntry = shown != nullptr;
    reserved = hasEntry && shown->reserved;
    entry = hasEntry ? *shown : ShortcutRegistry::Entry{};
    // Key code 0 stands for "no shortcut" throughout this panel.
    const bool valid = hasEntry && entry.current.getKeyCode() != 0;
    captureBox->setVisible (hasEntry && !reserved);
    recordButton.setVisible (hasEntry && !reserved);
    removeButton.setVisible (valid && !reserved);
    // Reset appears only where it would change something: there is a default and the current key
    // differs from it. A command whose default was removed qualifies, since an empty key differs
    // from the default; one with no default does not.
    resetButton.setVisible (hasEntry && !reserved && entry.defaultKey.getKeyCode() != 0
                            && entry.current != entry.defaultKey);
    // Called by hand because the bounds have not changed, so no resize would trigger it.
    resized();
    repaint();
}

// Without the reassign offer only Cancel appears, as for a key held by a reserved command.
void KeyboardShortcutsEditor::DetailPanel::showConflict (const juce::String& message, bool offerReassign)
{
    conflictMessage = message;
    conflictShown = true;
    reassignButton.setVisible (offerReassign);
    cancelButton.setVisible (true);
    // Must follow the visibility changes, because resized places Cancel according to whether
    // Reassign is visible.
    resized();
    repaint();
}

// No new layout is needed here: the two buttons are hidden, and showConflict places them again
// before they are next seen.
void KeyboardShortcutsEditor::DetailPanel::clearConflict()
{
    conflictShown = false;
    conflictMessage = {};
    reassignButton.setVisible (false);
    cancelButton.setVisible (false);
    repaint();
}

// The reset row is cut from the bottom first, then the others from the top down, so a short panel
// loses its lower rows first. All rows and gaps take 295, plus 30 for reset and 36 for margins, so
// 361 pixels fit everything. At height 300 the conflict row gets 13 of its 38 pixels and the
// button row none.
KeyboardShortcutsEditor::DetailPanel::Rows KeyboardShortcutsEditor::DetailPanel::layoutRows (juce::Rectangle<int> bounds)
{
    auto area = bounds.reduced (margin);
    Rows rows;
    rows.resetRow = area.removeFromBottom (juce::jmin (30, area.getHeight()));
    const auto take = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    rows.category = take (16);
    rows.label = take (28);
    rows.commandId = take (18);
    take (10);
    rows.separator = take (1);
    take (14);
    rows.currentCaption = take (14);
    take (6);
    rows.keyRow = take (30);
    take (4);
    rows.pianoNote = take (16);
    take (6);
    rows.assignCaption = take (14);
    take (6);
    rows.captureRow = take (28);
    take (10);
    rows.conflict = take (38);
    take (8);
    rows.buttonRow = take (28);
    return rows;
}

void KeyboardShortcutsEditor::DetailPanel::resized()
{
    const auto rows = layoutRows (getLocalBounds());
    auto keyRow = rows.keyRow;
    // Takes the right 80 pixels of the key row. The caps keep 86 clear, which leaves a gap of 6.
    removeButton.setBounds (keyRow.removeFromRight (juce::jmin (removeWidth, keyRow.getWidth())));

    // In a row of 300 or wider, Record takes 84 on the right, the gap 8, and the capture box the
    // remaining 208.
    auto capture = rows.captureRow.withWidth (juce::jmin (captureRowMaxWidth, rows.captureRow.getWidth()));
    recordButton.setBounds (capture.removeFromRight (juce::jmin (recordWidth, capture.getWidth())));
    capture.removeFromRight (juce::jmin (8, capture.getWidth()));
    captureBox->setBounds (capture);

    auto buttons = rows.buttonRow;
    // With Reassign visible, Cancel starts 92 pixels in (84 and a gap of 8); otherwise it moves to
    // the left edge.
    if (reassignButton.isVisible())
    {
        reassignButton.setBounds (buttons.removeFromLeft (juce::jmin (smallButtonWidth, buttons.getWidth())));
        buttons.removeFromLeft (juce::jmin (8, buttons.getWidth()));
    }
    cancelButton.setBounds (buttons.removeFromLeft (juce::jmin (smallButtonWidth, buttons.getWidth())));
    resetButton.setBounds (rows.resetRow.withWidth (juce::jmin (resetMaxWidth, rows.resetRow.getWidth())));
}

namespace
{
bool isLetterKey (int code)
{
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

// Draws one cap for each part of the key's description, joined by "+", from left to right.
void drawKeyCaps (juce::Graphics& g, const juce::KeyPress& key, juce::Rectangle<int> row, juce::Colour text)
{
    auto parts = keyDescriptionParts (key);
    const auto font = juce::Font (12.5f);
    int x = row.getX();
    const int y = row.getCentreY() - 12;
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto part = parts[i].toUpperCase();
        // A single character would give 24 and is raised to 26; four characters give 48.
        const int w = juce::jmax (26, 8 * part.length() + 16);
        // From the second part on, a cap starts 16 pixels after the last one. In a row starting at
        // 0, a four-character part fills 0 to 48, the "+" 52 to 62, and a single letter 64 to 90.
        const int plusX = x + 4, capX = i > 0 ? plusX + 10 + 2 : x;
        // A cap that does not fit ends the row before its "+".
        if (capX + w > row.getRight())
            return;
        if (i > 0)
        {
            g.setColour (text);
            g.setFont (font);
            g.drawText ("+", plusX, y, 10, 24, juce::Justification::centred, false);
        }
        x = capX;
        const juce::Rectangle<float> cap ((float) x, (float) y, (float) w, 24.0f);
        g.setColour (juce::Colour (0xff2c2c2e));
        g.fillRoundedRectangle (cap, 4.0f);
        g.setColour (juce::Colour (0xff3d3d40));
        g.drawRoundedRectangle (cap.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (text);
        g.setFont (font);
        g.drawText (part, cap.toNearestInt(), juce::Justification::centred, false);
        x += w;
    }
}
} // namespace

void KeyboardShortcutsEditor::DetailPanel::paint (juce::Graphics& g)
{
    const auto theme = KeyboardShortcutsTheme::roles();
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (theme.panel);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (theme.border);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);

    const auto rows = layoutRows (getLocalBounds());
    if (!hasEntry)
    {
        g.setColour (theme.dimText);
        g.setFont (juce::Font (13.0f));
        g.drawText (TRANS ("Select a command to view or change its shortcut."),
                    getLocalBounds().reduced (margin).removeFromTop (20), juce::Justification::topLeft, true);
        return;
    }
    g.setColour (theme.accent);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (entry.category.toUpperCase(), rows.category, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffeef1f4));
    g.setFont (juce::Font (19.0f, juce::Font::bold));
    g.drawText (entry.label, rows.label, juce::Justification::centredLeft, true);
    g.setColour (theme.dimText);
    g.setFont (juce::Font (11.5f));
    g.drawText (entry.commandId, rows.commandId, juce::Justification::centredLeft, true);
    g.setColour (theme.border);
    g.fillRect (rows.separator);
    g.setColour (theme.dimText);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (TRANS ("CURRENT SHORTCUT"), rows.currentCaption, juce::Justification::centredLeft, true);

    const auto& current = entry.current;
    if (current.getKeyCode() != 0)
        drawKeyCaps (g, current, rows.keyRow.withTrimmedRight (keyRowRightReserve), theme.text);
    else
    {
        g.setColour (juce::Colour (0xff5a5a5a));
        g.setFont (juce::Font (13.0f, juce::Font::italic));
        g.drawText (TRANS ("Not set"), rows.keyRow, juce::Justification::centredLeft, true);
    }
    // Shift does not suppress the note: Shift with a letter still shows it, while Ctrl or Alt with
    // a letter does not.
    if (current.getKeyCode() != 0 && !current.getModifiers().isCtrlDown() && !current.getModifiers().isAltDown()
        && isLetterKey (current.getKeyCode()))
    {
        g.setColour (juce::Colour (0xffd8a04a));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (TRANS ("Note: if the keyboard piano is ON, this shortcut is overridden."), rows.pianoNote,
                          juce::Justification::centredLeft, 2);
    }

    // The notice fills the caption row, the gap and the capture row, 48 pixels in all. That space
    // is free because show hides the recorder for a reserved entry.
    if (reserved)
    {
        g.setColour (theme.dimText);
        g.setFont (juce::Font (12.0f));
        g.drawFittedText (TRANS ("This is a standard shortcut handled by the app and cannot be reassigned here."),
                          rows.assignCaption.getUnion (rows.captureRow), juce::Justification::topLeft, 3);
        return;
    }
    g.setColour (theme.dimText);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (TRANS ("ASSIGN NEW SHORTCUT"), rows.assignCaption, juce::Justification::centredLeft, true);
    if (conflictShown)
    {
        const auto box = rows.conflict.toFloat();
        g.setColour (juce::Colour (0xff2a2410));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (0xff5a4a1c));
        g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colour (0xfff0d79a));
        g.setFont (juce::Font (12.5f));
        g.drawFittedText (conflictMessage, rows.conflict.reduced (10, 4), juce::Justification::centredLeft, 2);
    }
}
} // namespace Virodad
