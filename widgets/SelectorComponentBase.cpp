/*
 * Lays out and runs a searchable picker list in one or more columns, meant to sit in a call-out
 * box. buildRows turns the entries into rows and cell positions, which painting, hit testing and
 * hover tracking all read, so the layout must be rebuilt whenever the entries change. Typing,
 * sorting, the star filter and the resize edge all end in rebuildEntries. The column count and the
 * space for the scrollbar are locked after a layout, so searching does not change the picker's
 * width; explicit relayouts release the lock and set it again.
 */
#include "widgets/SelectorComponentBase.h"

#include "theme/FocusCaret.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "widgets/CallOutBoxes.h"
#include "widgets/StarIcon.h"
#include "widgets/ThemedDialogStyles.h"

#include <cmath>

namespace
{
const juce::Colour dividerColour (0xff484848);

// These settings are shared by all pickers in the program. The static setters store a value
// without calling preferencesChanged; it is called when the user changes the sort order or the
// column count.
bool sortAlphabetical = false;
// Zero means that the number of columns is chosen automatically.
int columnsPreference = 0;
std::function<void()> preferencesChanged;
// Above zero, this replaces the measured display width in maxColumns.
int displayWidthOverride = 0;

struct CallOutLF : juce::LookAndFeel_V4
{
    // Components keep only a plain pointer to their look, so a single static object is used that
    // outlives any one box.
    static CallOutLF& instance()
    {
        static CallOutLF look;
        return look;
    }
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path&, juce::Image&) override
    {
        g.fillAll (SelectorColours::background);
        g.setColour (SelectorColours::outline);
        g.drawRect (box.getLocalBounds(), 1);
    }
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 1; }
};

struct SearchBoxLF : juce::LookAndFeel_V4
{
    static SearchBoxLF& instance()
    {
        static SearchBoxLF look;
        return look;
    }
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override
    {
        g.setColour (editor.findColour (editor.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId
                                                                      : juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override
    {
        return new Virodad::FocusCaret (keyFocusOwner);
    }
};

// Measuring and drawing share this font, so a pill sized by pluginTypeTagWidth fits its text.
juce::Font tagFont()
{
    return juce::Font (9.0f, juce::Font::bold);
}

// Kinds are 0 for a section header, 1 for a group header, 2 for an item and 3 for a separator
// line. buildRows and entryBounds both use these heights and must agree with them.
int rowHeightFor (int kind)
{
    return kind == 0 ? 24 : kind == 3 ? 5 : 18;
}

void notifyPreferences()
{
    if (preferencesChanged)
        preferencesChanged();
}
} // namespace

// The search starts at the component itself and stops at the nearest box; outside a call-out
// nothing happens.
void dismissEnclosingCallOutBox (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (c))
        {
            box->dismiss();
            return;
        }
}

// The width is rounded up and gets 10 pixels of padding, so text 21.3 wide gives 22 + 10 = 32. An
// empty tag takes no space.
int pluginTypeTagWidth (const juce::String& tag)
{
    if (tag.isEmpty())
        return 0;
    return (int) std::ceil (tagFont().getStringWidthFloat (tag)) + 10;
}

void drawPluginTypeTag (juce::Graphics& g, const juce::String& tag, int x, int y, int height, int width, bool highlighted)
{
    // The pill is 12 high and centred in the row; in an 18-pixel row it starts 3 pixels down.
    const juce::Rectangle<float> pill ((float) x, (float) y + (float) (height - 12) / 2.0f, (float) width, 12.0f);
    g.setColour ((highlighted ? juce::Colours::white : SelectorColours::mutedText).withAlpha (0.22f));
    g.fillRoundedRectangle (pill, 3.0f);
    g.setColour (highlighted ? juce::Colours::white : SelectorColours::mutedText.brighter (0.45f));
    g.setFont (tagFont());
    g.drawText (tag, pill, juce::Justification::centred, false);
}

bool SelectorComponentBase::isSortAlphabetical() { return sortAlphabetical; }
void SelectorComponentBase::setSortAlphabetical (bool on) { sortAlphabetical = on; }
int SelectorComponentBase::getColumnsPreference() { return columnsPreference; }
// Negative counts become 0, the automatic setting.
void SelectorComponentBase::setColumnsPreference (int columns) { columnsPreference = juce::jmax (0, columns); }
void SelectorComponentBase::setPreferencesChangedCallback (std::function<void()> callback) { preferencesChanged = std::move (callback); }
void SelectorComponentBase::setDisplayWidthForTesting (int width) { displayWidthOverride = width; }

void SelectorComponentBase::styleSearchBox (juce::TextEditor& editor, const juce::String& placeholder)
{
    const auto& dialog = ThemePalette::instance().dialog;
    editor.setTextToShowWhenEmpty (placeholder, SelectorColours::mutedText);
    editor.setFont (12.5f);
    editor.setColour (juce::TextEditor::backgroundColourId, SelectorColours::field);
    editor.setColour (juce::TextEditor::outlineColourId, SelectorColours::outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, dialog.subduedText);
    editor.setColour (juce::TextEditor::textColourId, SelectorColours::text);
    editor.setColour (juce::TextEditor::highlightColourId, dialog.accentDark);
    editor.setColour (juce::TextEditor::highlightedTextColourId, SelectorColours::text);
    editor.setColour (juce::CaretComponent::caretColourId, SelectorColours::text);
    // The editor refers to the shared look from now on; the destructor below detaches this
    // picker's own search box before the box is destroyed.
    editor.setLookAndFeel (&SearchBoxLF::instance());
}

// With a parent, the area is in that parent's coordinates and the box becomes its child. Without
// one, the launch is left to launchAnchoredCallOut. Both ways use the same look and no arrow.
void SelectorComponentBase::launchCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                           juce::Component* parent)
{
    if (parent != nullptr)
    {
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, parent);
        box.setArrowSize (0.0f);
        box.setLookAndFeel (&CallOutLF::instance());
        return;
    }
    Virodad::launchAnchoredCallOut (std::move (content), area, &CallOutLF::instance(), 0.0f);
}

juce::CallOutBox& SelectorComponentBase::launchCentredCallOut (std::unique_ptr<juce::Component> content,
                                                              juce::Rectangle<int> area)
{
    return Virodad::launchCentredCallOut (std::move (content), area, &CallOutLF::instance(), 0.0f);
}

// Builds the controls but does not fill the list; entries appear with the first rebuild.
SelectorComponentBase::SelectorComponentBase (bool withStarFilter, bool starredOnly,
                                              std::function<void (bool)> starFilterChanged, bool withSortMenu)
    : starFilterOn (starredOnly), showStarFilter (withStarFilter), onStarFilterChanged (std::move (starFilterChanged)),
      showSortMenu (withSortMenu)
{
    resizeEdge.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    resizeEdge.setTooltip (juce::translate ("Drag to change the number of columns. Double-click to fit automatically."));
    starFilter.setTooltip (juce::translate ("Show only the items you have starred."));

    // This already runs resized(). While the constructor runs, virtual calls reach this class's
    // versions and not a subclass's, so a subclass's header extras get their space at a later
    // layout.
    setSize (296, 200);
    styleSearchBox (searchBox, juce::translate ("Enter search keyword") + juce::String::fromUTF8 ("\xe2\x80\xa6"));
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);
    if (showStarFilter)
        addAndMakeVisible (starFilter);

    if (showSortMenu)
    {
        sortButton = std::make_unique<Virodad::ThemedControls::MenuButton> (juce::translate ("Sort"));
        Virodad::ThemedDialog::styleInputButton (*sortButton);
        sortButton->setComponentID ("pickerSortMenu");
        sortButton->setTooltip (
            juce::translate ("How the list is ordered. A-Z lists every entry alphabetically, without the category rows."));
        sortButton->onClick = [this] { showSortMenuPopup(); };
        addAndMakeVisible (*sortButton);
        // The sort button did not exist when setSize laid out the picker, so the header is laid
        // out again to make room for it.
        resized();
    }

    // The list is a member of the picker, so the viewport is told not to delete it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false, false, false);
    // The 10 pixels match the width that scrollbarAllowance and the locks reserve.
    viewport.setScrollBarThickness (10);
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::thumbColourId, SelectorColours::mutedText);
    addAndMakeVisible (viewport);
    addAndMakeVisible (resizeEdge);
}

SelectorComponentBase::~SelectorComponentBase()
{
    searchBox.removeListener (this);
    searchBox.setLookAndFeel (nullptr);
    sortButton.reset();
}

// Gives the most columns that fit across the combined width of the displays, less 106 pixels. The
// result is at least 1, even if no display is reported.
int SelectorComponentBase::maxColumns()
{
    int width = displayWidthOverride;
    if (width <= 0)
    {
        juce::Rectangle<int> all;
        // The first area is taken as it is; later ones widen the union, which includes any gaps
        // between displays.
        for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
            all = all.isEmpty() ? d.userArea : all.getUnion (d.userArea);
        width = all.getWidth();
    }
    return juce::jmax (1, (width - 106) / cellWidth);
}

// Fills rows and cellPositions for the given column count and returns the total height. A row
// takes consecutive items until it is full or another kind of entry follows, so groups do not
// share a row. A group header and five items in two columns give rows at y 0, 18, 36 and 54, and a
// height of 72.
int SelectorComponentBase::buildRows (int columns)
{
    columns = juce::jmax (1, columns);
    layoutColumns = columns;
    cellPositions.assign (entries.size(), {});
    rows.clear();
    int y = 0;
    for (size_t i = 0; i < entries.size();)
    {
        if (entries[i].kind == 2)
        {
            // Items in a row have consecutive indexes, so column k holds entry firstEntry + k;
            // entryAt and the painting depend on this.
            Row row{y, 18, (int) i, 0};
            while (i < entries.size() && entries[i].kind == 2 && row.entryCount < columns)
            {
                cellPositions[i] = {row.entryCount * cellWidth, y};
                ++row.entryCount;
                ++i;
            }
            rows.push_back (row);
            y += row.height;
        }
        else
        {
            const int h = rowHeightFor (entries[i].kind);
            cellPositions[i] = {0, y};
            rows.push_back ({y, h, (int) i, 1});
            y += h;
            ++i;
        }
    }
    return y;
}

int SelectorComponentBase::scrollbarAllowance() const
{
    // Below zero means not locked, and the answer then depends on whether the present content
    // overflows.
    if (lockedScrollbarWidth >= 0)
        return lockedScrollbarWidth;
    return contentHeight > visibleHeight ? 10 : 0;
}

bool SelectorComponentBase::filterRowExists()
{
    return showStarFilter || hasFilterRow();
}

// Chooses the column count in order of priority: the locked count, the user's preference, then the
// automatic choice. It then sets the picker's size to match.
void SelectorComponentBase::updateColumnCount()
{
    const int limit = maxColumns();
    int columns = 1, height = 0;
    if (lockedColumns >= 0)
    {
        columns = lockedColumns == 0 ? 1 : juce::jmin (limit, lockedColumns);
        height = buildRows (columns);
    }
    else if (columnsPreference > 0)
    {
        columns = juce::jmin (limit, columnsPreference);
        height = buildRows (columns);
    }
    else
    {
        height = buildRows (1);
        // The automatic choice adds a second column only if one column is taller than 480. Thirty
        // items need 30 x 18 = 540 in one column, so they go into two columns of 270.
        while (height > 480 && columns < juce::jmin (limit, 2))
            height = buildRows (++columns);
    }
    columnsUsed = columns;
    contentHeight = height;
    visibleHeight = juce::jlimit (60, 480, contentHeight);

    accentColour = ThemePalette::instance().accent.primary;
    // Brightness is capped so that the white header text drawn on this colour stands out.
    sectionFillColour = accentColour.withBrightness (juce::jmin (accentColour.getBrightness(), 0.4f));
    const auto desaturated = accentColour.withSaturation (juce::jmin (accentColour.getSaturation(), 0.35f));
    groupFillColour = desaturated.withBrightness (52.0f / 255.0f);
    // A new layout starts at the top; setColumnCount puts its scroll position back afterwards.
    viewport.setViewPosition (0, 0);

    // The 16 pixels are the margins of 8 on the left and right that resized() takes off.
    const int width = layoutColumns * cellWidth + 16 + scrollbarAllowance();
    // The first layout chooses freely; from then on searches keep its width.
    if (lockedColumns < 0 && !relayoutRunning)
    {
        // An explicit relayout skips this step and sets both locks itself once its rebuild has
        // finished.
        lockedColumns = columnsUsed;
        lockedScrollbarWidth = contentHeight > visibleHeight ? 10 : 0;
    }
    // The 47 is what resized() uses around the list: margins of 8 + 8, the 26-pixel header, a gap
    // of 4 and 1 more. The filter row adds 20 and a gap of 4. Change these numbers in both places.
    const int heightWanted = visibleHeight + 47 + (filterRowExists() ? 24 : 0);
    // setSize does not call resized() when the size stays the same, yet the list's height may have
    // changed, so the layout is then run directly.
    if (getWidth() == width && getHeight() == heightWanted)
        resized();
    else
        setSize (width, heightWanted);
}

// Replaces the width reserved for the scrollbar until the next explicit relayout; a negative value
// counts as 0.
void SelectorComponentBase::setExtraMargin (int pixels)
{
    lockedScrollbarWidth = juce::jmax (0, pixels);
    const int width = layoutColumns * cellWidth + 16 + lockedScrollbarWidth;
    if (getWidth() == width)
        resized();
    else
        setSize (width, getHeight());
}

// Slices the area from the top down: header, optional filter row, list. The limits on each slice
// keep sizes from going negative when the picker is very small.
void SelectorComponentBase::resized()
{
    // The edge lies over the right margin, so it takes no room from the list.
    resizeEdge.setBounds (getWidth() - 8, 0, 8, getHeight());
    auto inner = getLocalBounds().reduced (8);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    auto top = inner.removeFromTop (juce::jmin (26, inner.getHeight()));
    if (sortButton != nullptr)
    {
        sortButton->setBounds (top.removeFromRight (juce::jmin (72, top.getWidth())));
        top.removeFromRight (juce::jmin (4, top.getWidth()));
    }
    if (const int extra = getHeaderExtraWidth(); extra > 0)
    {
        layoutHeaderExtra (top.removeFromRight (juce::jmin (extra, top.getWidth())));
        top.removeFromRight (juce::jmin (4, top.getWidth()));
    }
    // The search box gets whatever width the sort button and a subclass's extras leave.
    searchBox.setBounds (top);
    inner.removeFromTop (juce::jmin (4, inner.getHeight()));
    if (filterRowExists())
    {
        auto row = inner.removeFromTop (juce::jmin (20, inner.getHeight()));
        if (showStarFilter)
        {
            starFilter.setBounds (row.removeFromLeft (juce::jmin (28, row.getWidth())));
            row.removeFromLeft (juce::jmin (4, row.getWidth()));
        }
        layoutFilterRow (row);
        inner.removeFromTop (juce::jmin (4, inner.getHeight()));
    }
    inner.removeFromTop (juce::jmin (1, inner.getHeight()));
    // The list has its full content height and the viewport shows part of it; a height of at least
    // 1 keeps it valid when there are no entries.
    list.setSize (layoutColumns * cellWidth, juce::jmax (1, contentHeight));
    viewport.setBounds (inner.getX(), inner.getY(), layoutColumns * cellWidth + scrollbarAllowance(),
                        juce::jmin (inner.getHeight(), visibleHeight));
}

void SelectorComponentBase::paint (juce::Graphics& g)
{
    g.fillAll (SelectorColours::background);
}

// Trimmed and in lower case, so text compared with it must be lowered as well.
juce::String SelectorComponentBase::getSearchText() const
{
    return searchBox.getText().trim().toLowerCase();
}

void SelectorComponentBase::textEditorTextChanged (juce::TextEditor&)
{
    // The hovered index would point at another entry after the rebuild, so it is dropped at once.
    hoveredEntry = -1;
    // Each change restarts the wait, so a burst of typing leads to one rebuild after the last key.
    startTimer (searchPauseMs);
}

void SelectorComponentBase::timerCallback()
{
    // The timer repeats by itself, so it is stopped to make this a single run.
    stopTimer();
    rebuildEntries();
    list.repaint();
}

// Return applies a waiting search at once. With none waiting it does nothing, and it does not
// choose an item.
void SelectorComponentBase::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (isTimerRunning())
        timerCallback();
}

void SelectorComponentBase::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    dismissEnclosingCallOutBox (this);
}

void SelectorComponentBase::resetLayoutAndRebuild()
{
    // The rebuild below covers any waiting search, so its timer is not needed.
    stopTimer();
    lockedColumns = lockedScrollbarWidth = -1;
    {
        // While this is set, updateColumnCount leaves the locks alone. They are taken below from
        // the finished layout, and the flag goes back to its old value when the block ends.
        const juce::ScopedValueSetter<bool> explicitRelayout (relayoutRunning, true);
        rebuildEntries();
    }
    lockedColumns = columnsUsed;
    lockedScrollbarWidth = contentHeight > visibleHeight ? 10 : 0;
    list.repaint();
}

// Zero or less asks for the automatic choice; larger counts are limited to what the displays can
// hold.
void SelectorComponentBase::setColumnCount (int count)
{
    count = count > 0 ? juce::jmin (count, maxColumns()) : 0;
    // A drag sends many events with the same count, and this keeps them from rebuilding the list
    // each time.
    if (count == columnsPreference)
        return;
    columnsPreference = count;
    notifyPreferences();
    // The position is kept as a share of the height, because the height changes with the columns.
    // At 300 of 1200 the share is 0.25, which becomes 150 when the new height is 600.
    const double relative = contentHeight > 0 ? (double) viewport.getViewPositionY() / contentHeight : 0.0;
    lockedColumns = lockedScrollbarWidth = -1;
    {
        const juce::ScopedValueSetter<bool> explicitRelayout (relayoutRunning, true);
        rebuildEntries();
    }
    lockedColumns = columnsUsed;
    lockedScrollbarWidth = contentHeight > visibleHeight ? 10 : 0;
    viewport.setViewPosition (0, juce::roundToInt (contentHeight * relative));
    list.repaint();
}

void SelectorComponentBase::showSortMenuPopup()
{
    if (sortButton == nullptr)
        return;
    juce::PopupMenu menu;
    // The menu is answered later, when the picker may already be gone; the choice is then ignored
    // and the setting stays as it was.
    juce::Component::SafePointer<SelectorComponentBase> safe (this);
    menu.addItem (juce::translate ("A-Z"), true, sortAlphabetical,
                  [safe]
                  {
                      if (auto* picker = safe.getComponent())
                      {
                          sortAlphabetical = !sortAlphabetical;
                          notifyPreferences();
                          picker->resetLayoutAndRebuild();
                      }
                  });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (sortButton.get()).withMinimumWidth (sortButton->getWidth()));
}

void SelectorComponentBase::setSearchText (const juce::String& text)
{
    // No change message is sent, so no wait begins and the rebuild can follow directly.
    searchBox.setText (text, false);
    stopTimer();
    rebuildEntries();
    list.repaint();
}

// Finds the first item whose name contains the query. Only the label is lowered, so the query must
// already be in lower case; headers and separators do not match.
int SelectorComponentBase::findEntryByName (const juce::String& query) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == 2 && entries[i].itemIndex >= 0 && entries[i].label.toLowerCase().contains (query))
            return (int) i;
    return -1;
}

bool SelectorComponentBase::chooseEntryByName (const juce::String& query)
{
    const int i = findEntryByName (query);
    if (i < 0)
        return false;
    itemChosen (entries[(size_t) i].itemIndex);
    return true;
}

// Scrolls just far enough to show the entry and gives its bounds in the picker's coordinates. With
// a view from 0 to 480, an entry at 500 to 518 moves the view to 518 - 480 = 38.
bool SelectorComponentBase::getEntryBoundsByName (const juce::String& query, juce::Rectangle<int>& out)
{
    const int i = findEntryByName (query);
    if (i < 0)
        return false;
    const auto b = entryBounds (i);
    const auto view = viewport.getViewArea();
    if (b.getY() < view.getY())
        viewport.setViewPosition (0, b.getY());
    else if (b.getBottom() > view.getBottom())
        viewport.setViewPosition (0, b.getBottom() - view.getHeight());
    // Converted after scrolling, since scrolling moves the list within the picker.
    out = getLocalArea (&list, b);
    return true;
}

bool SelectorComponentBase::getSearchBoxBounds (juce::Rectangle<int>& out) const
{
    if (searchBox.getWidth() == 0 || searchBox.getHeight() == 0)
        return false;
    out = searchBox.getBounds();
    return true;
}

// Searches by halves for the first row whose bottom lies below y, which works because rows are
// stored from top to bottom. A y equal to one row's bottom belongs to the next row. Returns -1
// outside the content.
int SelectorComponentBase::entryAt (int x, int y) const
{
    if (x < 0 || y < 0 || rows.empty())
        return -1;
    size_t lo = 0, hi = rows.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        if (rows[mid].y + rows[mid].height <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= rows.size() || rows[lo].y > y)
        return -1;
    const auto& row = rows[lo];
    // Headers and separators span the full width, so x does not matter for them.
    if (entries[(size_t) row.firstEntry].kind != 2)
        return row.firstEntry;
    const int column = x / cellWidth;
    // The last row of a group may be partly empty; a point past its last item hits nothing.
    return column < row.entryCount ? row.firstEntry + column : -1;
}

juce::Rectangle<int> SelectorComponentBase::entryBounds (int entry) const
{
    // An index of -1 or one left from an older list gives an empty rectangle, so the hover code
    // can pass its index without checking.
    if (entry < 0 || entry >= (int) entries.size() || entry >= (int) cellPositions.size())
        return {};
    const auto& e = entries[(size_t) entry];
    const auto p = cellPositions[(size_t) entry];
    return {p.x, p.y, e.kind == 2 ? cellWidth : layoutColumns * cellWidth, rowHeightFor (e.kind)};
}

void SelectorComponentBase::paintItem (juce::Graphics& g, int entry, int x, int y)
{
    const int item = entries[(size_t) entry].itemIndex;
    const bool hovered = entry == hoveredEntry;
    juce::Colour name;
    if (hovered)
    {
        const auto left = accentColour.withMultipliedBrightness (0.8f);
        g.setGradientFill (juce::ColourGradient::horizontal (left, (float) x, left.withAlpha (0.0f), (float) (x + cellWidth)));
        g.fillRect (x, y, cellWidth, 18);
        name = juce::Colours::white;
    }
    else if (isItemAccented (item))
        name = accentColour;
    else
        name = isItemEmphasised (item) ? juce::Colours::white : SelectorColours::text;

    const auto tag = getItemTag (item);
    const int tagWidth = pluginTypeTagWidth (tag);
    // A tag follows the name and must end before the star at 254. With a tag 32 wide the name gets
    // at most 202, so the tag starts no further than 18 + 202 = 220 and ends at 252.
    const int nameWidth = tag.isEmpty() ? 248 : 234 - tagWidth;
    const juce::Font font (11.0f);
    g.setFont (font);
    g.setColour (name);
    const auto& label = entries[(size_t) entry].label;
    g.drawText (label, x + 12, y, nameWidth, 18, juce::Justification::centredLeft, true);
    if (tag.isNotEmpty())
        drawPluginTypeTag (g, tag, x + 18 + juce::jmin (nameWidth, (int) std::ceil (font.getStringWidthFloat (label))), y, 18,
                           tagWidth, hovered);

    const juce::Rectangle<int> star (x + 254, y, 22, 18);
    const auto starColour = accentColour.brighter (0.15f);
    // One mark is drawn at most: a badge wins over a filled star, and the hollow star appears only
    // on a hovered item that can be starred.
    if (const auto badge = getItemBadge (item); badge.isNotEmpty())
    {
        g.setColour (starColour.withAlpha (hovered ? 1.0f : 0.85f));
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (badge, star, juce::Justification::centred, false);
    }
    else if (isItemStarred (item))
    {
        g.setColour (starColour.withAlpha (hovered ? 1.0f : 0.65f));
        g.setFont (18.0f);
        g.drawText (juce::String::fromUTF8 ("\xe2\x98\x85"), star, juce::Justification::centred, false);
    }
    else if (hovered && canStarItem (item))
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (18.0f);
        g.drawText (juce::String::fromUTF8 ("\xe2\x98\x86"), star, juce::Justification::centred, false);
    }
}

void SelectorComponentBase::ListComp::paint (juce::Graphics& g)
{
    auto& o = owner;
    const auto clip = g.getClipBounds();
    const int width = getWidth();
    for (size_t r = 0; r < o.rows.size(); ++r)
    {
        const auto& row = o.rows[r];
        // Rows run downwards, so once one starts below the clip area the rest do too.
        if (row.y > clip.getBottom())
            break;
        if (row.y + row.height < clip.getY())
            continue;
        const auto& first = o.entries[(size_t) row.firstEntry];
        // A row holds one kind of entry, so its first entry decides how the row is drawn.
        switch (first.kind)
        {
        case 0:
            g.setColour (o.sectionFillColour);
            g.fillRect (0, row.y, width, row.height);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (11.0f, juce::Font::bold));
            g.drawText (first.label, 10, row.y, width - 14, row.height, juce::Justification::centredLeft, true);
            break;
        case 1:
            g.setColour (o.groupFillColour);
            g.fillRect (0, row.y, width, row.height);
            g.setColour (SelectorColours::text.darker (0.25f));
            g.setFont (juce::Font (11.0f, juce::Font::bold));
            g.drawText (first.label, 14, row.y, width - 18, row.height, juce::Justification::centredLeft, true);
            break;
        case 3:
            g.setColour (SelectorColours::background);
            g.fillRect (0, row.y, width, row.height);
            g.setColour (SelectorColours::outline);
            g.fillRect (8, row.y + 2, width - 16, 1);
            break;
        default:
            // Shading alternates by row index, and headers and separators count as rows as well.
            g.setColour (r % 2 == 0 ? SelectorColours::background : SelectorColours::background.brighter (0.04f));
            g.fillRect (0, row.y, width, row.height);
            for (int k = 0; k < row.entryCount; ++k)
            {
                o.paintItem (g, row.firstEntry + k, k * cellWidth, row.y);
                // Drawn after the item, so the hover gradient does not cover the line between
                // columns.
                if (k > 0)
                {
                    g.setColour (dividerColour);
                    g.fillRect (k * cellWidth, row.y, 1, row.height);
                }
            }
            break;
        }
    }
}

// Repaints just the cell the pointer left and the one it entered, and nothing while it stays in
// the same entry.
void SelectorComponentBase::ListComp::mouseMove (const juce::MouseEvent& e)
{
    const int entry = owner.entryAt (e.x, e.y);
    if (entry == owner.hoveredEntry)
        return;
    repaint (owner.entryBounds (owner.hoveredEntry));
    owner.hoveredEntry = entry;
    repaint (owner.entryBounds (entry));
}

void SelectorComponentBase::ListComp::mouseExit (const juce::MouseEvent&)
{
    if (owner.hoveredEntry < 0)
        return;
    repaint (owner.entryBounds (owner.hoveredEntry));
    owner.hoveredEntry = -1;
}

void SelectorComponentBase::ListComp::mouseDown (const juce::MouseEvent& e)
{
    const int entry = owner.entryAt (e.x, e.y);
    if (entry < 0 || owner.entries[(size_t) entry].kind != 2 || owner.entries[(size_t) entry].itemIndex < 0)
        return;
    const int item = owner.entries[(size_t) entry].itemIndex;
    const int cellX = owner.cellPositions[(size_t) entry].x;
    // The star's click area runs from 252 up to 276, slightly wider than the drawn star, and must
    // move with it if paintItem changes.
    const bool inStar = e.x >= cellX + 252 && e.x < cellX + 276;
    // A right press anywhere on the item, or a left press on its star, toggles the star if the
    // item allows it. Other presses go on to choose the item.
    if ((e.mods.isRightButtonDown() || (e.mods.isLeftButtonDown() && inStar)) && owner.canStarItem (item))
    {
        owner.toggleItemStar (item);
        repaint();
        return;
    }
    owner.itemChosen (item);
}

void SelectorComponentBase::StarFilter::mouseDown (const juce::MouseEvent&)
{
    owner.starFilterOn = !owner.starFilterOn;
    repaint();
    // The new state is stored and reported before the rebuild, so the rebuild already works with
    // it.
    if (owner.onStarFilterChanged)
        owner.onStarFilterChanged (owner.starFilterOn);
    owner.resetLayoutAndRebuild();
}

void SelectorComponentBase::StarFilter::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto base = owner.starFilterOn ? palette.accent.primary : palette.button.backgroundIdle;
    if (hovered)
        base = base.brighter (0.12f);
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (base);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (base.contrasting (0.35f).withAlpha (0.4f));
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
    // Leaves 3 pixels around the icon within its limits of 8 and 13. The usual 28 x 20 button
    // gives 20 - 6 = 14, limited to 13.
    const int size = juce::jlimit (8, 13, juce::jmin (getWidth(), getHeight()) - 6);
    g.setColour (base.contrasting (owner.starFilterOn ? 0.82f : 0.45f));
    Virodad::drawStarIcon (g, getLocalBounds().withSizeKeepingCentre (size, size), owner.starFilterOn);
}

void SelectorComponentBase::ResizeEdge::mouseDown (const juce::MouseEvent& e)
{
    // Screen coordinates are used because the edge itself moves as the picker changes width during
    // the drag.
    dragStartX = e.getScreenX();
    startColumns = owner.layoutColumns;
}

void SelectorComponentBase::ResizeEdge::mouseDrag (const juce::MouseEvent& e)
{
    // Counts from the columns at the start of the drag, so rounding errors do not add up. Starting
    // at 2, a drag of 0.6 of a cell rounds to 1 and gives 3. The lower limit of 1 matters because
    // 0 would mean automatic.
    owner.setColumnCount (juce::jmax (1, startColumns + juce::roundToInt ((e.getScreenX() - dragStartX) / (double) cellWidth)));
}

void SelectorComponentBase::ResizeEdge::mouseDoubleClick (const juce::MouseEvent&)
{
    owner.setColumnCount (0);
}

void SelectorComponentBase::ResizeEdge::paint (juce::Graphics& g)
{
    // The grip is a third of the height, kept between 8 and 28 pixels, and is drawn as two thin
    // lines about the centre.
    const float length = juce::jlimit (8.0f, 28.0f, getHeight() / 3.0f);
    const float top = (getHeight() - length) / 2.0f;
    const int centre = getWidth() / 2;
    g.setColour (SelectorColours::mutedText.withAlpha (hovered ? 0.9f : 0.4f));
    g.fillRect ((float) (centre - 2), top, 1.0f, length);
    g.fillRect ((float) (centre + 1), top, 1.0f, length);
}
