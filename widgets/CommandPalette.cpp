/*
 * Filters and ranks commands as the user types, and runs the one picked by key or click. open()
 * fetches fresh items and resets the query, after which each edit of the search field goes through
 * setQuery(), which rebuilds the matches, the list box and the panel size in that order. Keys
 * reach handleKey() from the search field first, so the arrows move the selection while the text
 * keeps the focus. Running a command closes the palette before the command is reported.
 */
#include "widgets/CommandPalette.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

#include <algorithm>

namespace Virodad
{
namespace
{
constexpr int rowHeight = 18, maxShownRows = 12;

// Gives fuzzyMatch() plain arrays to index; a juce::String has to walk its characters to reach a
// given position.
std::vector<juce::juce_wchar> lowerCodePoints (const juce::String& s)
{
    std::vector<juce::juce_wchar> out;
    for (auto p = s.getCharPointer(); !p.isEmpty();)
        out.push_back (juce::CharacterFunctions::toLowerCase (p.getAndAdvance()));
    return out;
}

// Tests for a separator, so the caller passes the character before the one that may start a word.
bool isWordStart (juce::juce_wchar c) { return juce::String (" ()-./:[]_").containsChar (c); }
} // namespace

CommandPalette::CommandPalette()
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    ThemedDialog::styleTextEditor (search, false);
    search.setFont (juce::Font (13.0f));
    search.setTextToShowWhenEmpty ("Type a command...", ThemePalette::instance().dialog.subduedText);
    search.setReturnKeyStartsNewLine (false);
    search.setEscapeAndReturnKeysConsumed (true);
    // The field offers each key here before its own handling, which is how Return, Escape and the
    // arrows act on the list.
    search.onKeyPress = [this] (const juce::KeyPress& key) { return handleKey (key); };
    search.onTextChange = [this]
    {
        setQuery (search.getText());
    };
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getViewport()->setScrollBarThickness (10);
    // The rows are child components that receive the mouse events themselves, so the listener has
    // to cover nested children.
    list.addMouseListener (&hover, true);
    addAndMakeVisible (search);
    addAndMakeVisible (list);
}

// `hover` is declared after `list` and so destroyed first; the list must not keep a pointer to it.
CommandPalette::~CommandPalette() { list.removeMouseListener (&hover); }

// Looks for the query's characters in order, with gaps allowed, and takes the first place for each
// without trying later ones. Adjacent hits and word starts raise the score. "st" in "Stop" gives 1
// + 8 for the s, 10 for the t and 15 for starting at 0, so 34.
CommandPalette::FuzzyResult CommandPalette::fuzzyMatch (const juce::String& queryText, const juce::String& text)
{
    const auto q = lowerCodePoints (queryText), t = lowerCodePoints (text);
    if (q.empty())
        return {true, 0};
    // `prev` starts at -2 so that a first hit at position 0 does not count as following another
    // hit.
    int p = 0, prev = -2, first = -1, sum = 0;
    for (const auto c : q)
    {
        int i = p;
        while (i < (int) t.size() && t[(size_t) i] != c)
            ++i;
        if (i >= (int) t.size())
            return {};
        sum += i == prev + 1 ? 10 : 1;
        if (i == 0 || isWordStart (t[(size_t) i - 1]))
            sum += 8;
        if (first < 0)
            first = i;
        prev = i;
        p = i + 1;
    }
    // A late first hit costs one point per character, so a match can score below zero: "pl" in
    // "Stop Play" hits positions 3 and 6 for 1 + 1 - 3 = -1. That is why `matched` is separate
    // from the score.
    return {true, sum - first + (first == 0 ? 15 : 0)};
}

void CommandPalette::setItems (std::vector<CommandPaletteItem> newItems)
{
    items = std::move (newItems);
    // Brings `matches` in line with the new items at once, since they hold positions in the old
    // list; the list box itself is updated by syncList().
    refilter();
}

void CommandPalette::setQuery (const juce::String& text)
{
    query = text;
    refilter();
    hoverIndex = -1;
    syncList();
    // The panel's height follows the number of matches, so the list has to be laid out again after
    // each filtering.
    resized();
    repaint();
}

void CommandPalette::refilter()
{
    matches.clear();
    const auto q = query.trim();
    for (int i = 0; i < (int) items.size(); ++i)
    {
        const auto& item = items[(size_t) i];
        if (!item.enabled)
            continue;
        // A blank query lists the enabled items in the order they were given, unsorted.
        if (q.isEmpty())
        {
            matches.push_back ({i, 0});
            continue;
        }
        // The category is tried just when the label alone fails. The added 100000 puts label
        // matches ahead of category matches, whatever bonuses the latter collect.
        if (const auto m = fuzzyMatch (q, item.label); m.matched)
            matches.push_back ({i, m.score + 100000});
        else if (const auto c = fuzzyMatch (q, item.category + " " + item.label); c.matched)
            matches.push_back ({i, c.score});
    }
    if (q.isNotEmpty())
        std::stable_sort (matches.begin(), matches.end(),
                          [this] (const CommandPaletteMatch& a, const CommandPaletteMatch& b)
                          {
                              if (a.score != b.score)
                                  return a.score > b.score;
                              const auto& x = items[(size_t) a.item];
                              const auto& y = items[(size_t) b.item];
                              if (x.label.length() != y.label.length())
                                  return x.label.length() < y.label.length();
                              if (const auto c = x.label.compareIgnoreCase (y.label); c != 0)
                                  return c < 0;
                              return x.id < y.id;
                          });
    // The best match is preselected, so Return runs it without any arrow key.
    selectedIndex = matches.empty() ? -1 : 0;
}

void CommandPalette::syncList()
{
    // The list must learn the new row count before a row is selected in it.
    list.updateContent();
    if (selectedIndex >= 0)
        list.selectRow (selectedIndex);
    else
        list.deselectAllRows();
    list.repaint();
}

void CommandPalette::open()
{
    if (itemsProvider)
        setItems (itemsProvider());
    query.clear();
    refilter();
    hoverIndex = -1;
    // Sent without a change notification, so setQuery() does not run; that is why the query is
    // cleared and filtered by hand above.
    search.setText ({}, false);
    syncList();
    setVisible (true);
    toFront (true);
    resized();
    repaint();
    // Comes after setVisible(), because a hidden component cannot take the keyboard focus.
    search.grabKeyboardFocus();
}

void CommandPalette::dismiss()
{
    // Makes onClosed fire once per opening, even if a second dismissal follows.
    if (!isVisible())
        return;
    setVisible (false);
    if (onClosed)
        onClosed();
}

void CommandPalette::executeSelected()
{
    // The id and the callback are copied before dismiss(), whose onClosed may change the items or
    // the callback. With no match the id is empty, and Return just closes the palette.
    const auto id = selectedIndex >= 0 && selectedIndex < (int) matches.size()
                        ? items[(size_t) matches[(size_t) selectedIndex].item].id
                        : juce::String();
    const auto chosen = onCommandChosen;
    dismiss();
    if (id.isNotEmpty() && chosen)
        chosen (id);
}

bool CommandPalette::handleKey (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        executeSelected();
    else if (key == juce::KeyPress::escapeKey)
        dismiss();
    else if (key == juce::KeyPress::upKey)
        moveSelection (-1);
    else if (key == juce::KeyPress::downKey)
        moveSelection (1);
    else if (key == juce::KeyPress::pageUpKey)
        moveSelection (-maxShownRows);
    else if (key == juce::KeyPress::pageDownKey)
        moveSelection (maxShownRows);
    else
        return false;
    return true;
}

bool CommandPalette::keyPressed (const juce::KeyPress& key) { return handleKey (key); }

void CommandPalette::moveSelection (int delta)
{
    if (matches.empty())
    {
        selectedIndex = -1;
        list.deselectAllRows();
        return;
    }
    // Stops at both ends instead of wrapping. With 30 matches, page down from row 5 gives 17 and
    // page up gives 0.
    selectedIndex = juce::jlimit (0, (int) matches.size() - 1, selectedIndex < 0 ? delta : selectedIndex + delta);
    list.selectRow (selectedIndex);
    list.scrollToEnsureRowIsOnscreen (selectedIndex);
    repaint();
}

juce::Rectangle<int> CommandPalette::getPanelBounds() const
{
    const int width = juce::jlimit (320, 640, getWidth() - 100);
    const int rows = juce::jlimit (1, maxShownRows, (int) matches.size());
    // The 56 px are two margins of 12, the search field of 24 and the gap of 8 that resized()
    // takes off; both must change together. Twelve rows give 272 px, and an empty result keeps one
    // row's space for the message in paint().
    const int height = rowHeight * rows + 56;
    return {(getWidth() - width) / 2, juce::jmax (48, getHeight() / 8), width, height};
}

void CommandPalette::resized()
{
    auto inner = getPanelBounds().reduced (12);
    search.setBounds (inner.removeFromTop (juce::jmin (24, inner.getHeight())));
    inner.removeFromTop (juce::jmin (8, inner.getHeight()));
    list.setBounds (inner);
}

void CommandPalette::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the search field or a row go to those children, so this sees the dimmed
    // surroundings and the panel's own margins.
    if (!getPanelBounds().contains (e.getPosition()))
        dismiss();
}

void CommandPalette::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (juce::Colours::black.withAlpha (0.45f));
    const auto panel = getPanelBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (palette.dialog.background, panel.getY(),
                                                       palette.dialog.background.darker (1.0f), panel.getBottom()));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (panel.reduced (0.5f), 10.0f, 1.0f);
    if (matches.empty())
    {
        g.setColour (palette.dialog.subduedText);
        g.setFont (13.0f);
        g.drawText (search.isEmpty() ? "No commands available" : "No matching commands", list.getBounds(),
                    juce::Justification::centred);
    }
}

void CommandPalette::drawShortcutChips (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& shortcut,
                                        bool selected)
{
    const auto& palette = ThemePalette::instance();
    juce::StringArray parts;
    // Splits at the plus sign with its spaces, not at a bare one, so "Ctrl + +" still yields the
    // keys "Ctrl" and "+".
    parts.addTokens (shortcut.replace (" + ", "\x1f"), "\x1f", {});
    parts.trim();
    parts.removeEmptyStrings();
    int right = area.getRight();
    // Goes from the last key to the first, as the chips are set against the right edge. With that
    // edge at 400, "Ctrl + S" puts S at 380 to 400 and CTRL at 338 to 376.
    for (int i = parts.size(); --i >= 0;)
    {
        const auto text = parts[i].toUpperCase();
        const int w = juce::jmax (20, 7 * text.length() + 10);
        const juce::Rectangle<int> chip (right - w, area.getY() + area.getHeight() / 2 - 8, w, 16);
        g.setColour (palette.dialog.inputBg.brighter (selected ? 0.12f : 0.05f));
        g.fillRoundedRectangle (chip.toFloat(), 4.0f);
        g.setColour (palette.combo.outline);
        g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 4.0f, 1.0f);
        g.setColour (palette.dialog.subduedText);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (text, chip, juce::Justification::centred);
        right = chip.getX() - 4;
    }
    // Undoes the last 4 px gap and leaves 10 px before the chips; in the example above the
    // remaining area ends at 328.
    area.setRight (right + 4 - 10);
}

void CommandPalette::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) matches.size())
        return;
    const auto& palette = ThemePalette::instance();
    const auto& item = items[(size_t) matches[(size_t) row].item];
    if (selected)
    {
        g.fillAll (palette.accent.primary.withAlpha (0.32f));
        g.setColour (palette.accent.primary);
        g.fillRect (0, 0, 3, height);
    }
    else if (row == hoverIndex)
        g.fillAll (juce::Colours::white.withAlpha (0.07f));
    // Space is handed out from the right: first the chips, then the category, and the label gets
    // what remains, so the order of these blocks matters.
    auto area = juce::Rectangle<int> (0, 0, width, height).reduced (12, 0).withTrimmedLeft (2);
    if (item.shortcut.isNotEmpty())
        drawShortcutChips (g, area, item.shortcut, selected);
    if (item.category.isNotEmpty())
    {
        // A third of what the chips left, at most 120 px, so a long category cannot crowd out the
        // label.
        const int column = juce::jmin (area.getWidth() / 3, 120);
        g.setColour (palette.dialog.subduedText.withAlpha (0.8f));
        g.setFont (11.0f);
        g.drawText (item.category.toUpperCase(), area.removeFromRight (column), juce::Justification::centredRight);
        area.removeFromRight (10);
    }
    g.setColour (palette.dialog.titleText.brighter (selected ? 0.25f : 0.12f));
    g.setFont (12.0f);
    g.drawText (item.label, area, juce::Justification::centredLeft, true);
}

void CommandPalette::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < (int) matches.size())
    {
        selectedIndex = row;
        list.selectRow (row);
    }
    executeSelected();
}

void CommandPalette::updateHover (const juce::MouseEvent& e)
{
    // The event may come from a row or another child, so its position is first converted to the
    // list's coordinates.
    const auto pos = e.getEventRelativeTo (&list).getPosition();
    int row = -1;
    if (list.getLocalBounds().contains (pos))
    {
        const int r = list.getRowContainingPosition (pos.x, pos.y);
        row = r >= 0 && r < (int) matches.size() ? r : -1;
    }
    setHover (row);
}

void CommandPalette::setHover (int row)
{
    // Mouse moves arrive often; the list is repainted just when the row changes.
    if (row == hoverIndex)
        return;
    hoverIndex = row;
    list.repaint();
}
} // namespace Virodad
