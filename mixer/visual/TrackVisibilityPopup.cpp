/*
 * Shows a searchable, ticked list of tracks and tells its owner which ones were switched on or
 * off. The search fills filteredRows with indexes into rows, and painting, clicking and the two
 * bulk buttons reach the tracks through that list. The ticks live in rows, so a track keeps its
 * state while a search hides it. Changes are stored before a callback runs, so a callback that
 * reads the rows sees the new state.
 */
#include "mixer/visual/TrackVisibilityPopup.h"

#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad
{
namespace
{
constexpr int margin = 8, gap = 6, searchHeight = 24, buttonHeight = 22;
// Margins, search box, buttons and gaps around the list.
constexpr int chromeHeight = 2 * margin + searchHeight + buttonHeight + 2 * gap;

// The popup keeps one fixed look over every theme: a near-black face, white texts.
const juce::Colour face{0xff1c1c1c};
const juce::Colour ink = juce::Colours::white;
} // namespace

int TrackVisibilityPopup::heightForRows (int count)
{
    // The chrome adds up to 74 pixels, so 5 rows give 184, an empty result still gets one row's
    // height of 96, and 12 or more give 338.
    return juce::jlimit (1, maxShownRows, count) * rowHeight + chromeHeight;
}

TrackVisibilityPopup::TrackVisibilityPopup (std::vector<Row> r) : rows (std::move (r))
{
    ThemedDialog::styleTextEditor (searchBox, false);
    searchBox.setTextToShowWhenEmpty ("Search tracks...", ink.withAlpha (0.35f));
    searchBox.onTextChange = [this] { applySearch(); };
    addAndMakeVisible (searchBox);

    ThemedControls::setupInstrumentButton (selectAllButton, "Select all");
    ThemedControls::setupInstrumentButton (selectNoneButton, "Select none");
    selectAllButton.onClick = [this] { setAllFiltered (true); };
    selectNoneButton.onClick = [this] { setAllFiltered (false); };
    addAndMakeVisible (selectAllButton);
    addAndMakeVisible (selectNoneButton);

    // The model has to be set before applySearch() runs, because updateContent() asks it for the
    // number of rows.
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    applySearch();
    // Comes last, because sizing triggers resized(), which lays out the children added above.
    setSize (width, heightForRows ((int)filteredRows.size()));
}

TrackVisibilityPopup::~TrackVisibilityPopup()
{
    // The list holds a plain pointer to this object, so it is detached before destruction goes on;
    // the buttons likewise let go of any look-and-feel set on them.
    list.setModel (nullptr);
    selectAllButton.setLookAndFeel (nullptr);
    selectNoneButton.setLookAndFeel (nullptr);
}

void TrackVisibilityPopup::applySearch()
{
    const auto q = searchBox.getText().trim();
    filteredRows.clear();
    for (int i = 0; i < (int)rows.size(); ++i)
    {
        const auto& row = rows[(size_t)i];
        // An empty search keeps every row. Numbers match by their beginning, so "1" finds tracks 1
        // and 10 to 19, and also names that contain a 1.
        if (q.isEmpty() || row.name.containsIgnoreCase (q) || juce::String (row.number).startsWith (q))
            filteredRows.push_back (i);
    }
    list.updateContent();
    list.repaint();
    // Only after construction: the constructor sizes the popup itself.
    if (getWidth() > 0)
        setSize (getWidth(), heightForRows ((int)filteredRows.size()));
}

// Acts only on rows that pass the current search; tracks hidden by it keep their state.
void TrackVisibilityPopup::setAllFiltered (bool visible)
{
    // Collects just the rows that really change, so the owner gets one call for the batch, and
    // none when all listed rows already have the wanted state.
    std::vector<juce::int64> changed;
    for (const int i : filteredRows)
        if (auto& row = rows[(size_t)i]; row.visible != visible)
        {
            row.visible = visible;
            changed.push_back (row.trackId);
        }
    if (!changed.empty() && onVisibilitySet)
        onVisibilitySet (changed, visible);
    list.repaint();
}

void TrackVisibilityPopup::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int)filteredRows.size())
        return;
    // The clicked row is a position in the filtered list: with filteredRows {2, 5}, a click on row
    // 1 toggles rows[5].
    auto& r = rows[(size_t)filteredRows[(size_t)row]];
    r.visible = !r.visible;
    const auto id = r.trackId;
    const bool visible = r.visible;
    if (onVisibilityToggled)
        onVisibilityToggled (id, visible);
    list.repaintRow (row);
}

void TrackVisibilityPopup::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool)
{
    // A list box may ask for rows beyond the last one, to fill its empty space.
    if (row < 0 || row >= (int)filteredRows.size())
        return;
    const auto& r = rows[(size_t)filteredRows[(size_t)row]];
    const int innerW = std::max (w - 4, 0), innerH = std::max (h - 2, 0);
    // Striped by list position, not track number, so the stripes still alternate while a search is
    // active.
    if (row % 2 == 1)
    {
        g.setColour (ink.withAlpha (0.03f));
        g.fillRect (2, 1, innerW, innerH);
    }
    auto area = juce::Rectangle<int> (2, 1, innerW, innerH);
    const int bar = std::min (innerW, 4);
    g.setColour (r.visible ? r.colour.withAlpha (1.0f) : r.colour.withAlpha (0.35f));
    g.fillRect (2, 3, bar, std::max (innerH - 4, 0));
    area.removeFromLeft (bar);
    area.removeFromLeft (std::min (gap, area.getWidth()));
    // Each piece taken from the left is capped by the width that remains, so a very narrow row
    // shrinks its parts instead of running over.
    const auto box = area.removeFromLeft (std::min (12, area.getWidth()));
    ThemedDialog::drawThemedTickBox (g, juce::Rectangle<float> ((float)box.getX(), (float)((innerH - 12) / 2 + 1), (float)box.getWidth(), 12.0f),
                                     r.visible, true);
    area.removeFromLeft (std::min (8, area.getWidth()));
    g.setColour (ink.withAlpha (r.visible ? 0.88f : 0.40f));
    g.setFont (juce::Font (12.0f));
    g.drawText (juce::String (r.number) + "  " + r.name, area, juce::Justification::centredLeft, true);
}

void TrackVisibilityPopup::paint (juce::Graphics& g)
{
    g.fillAll (face);
}

void TrackVisibilityPopup::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const int w = std::max (area.getWidth(), 0);
    searchBox.setBounds (area.removeFromTop (std::min (area.getHeight(), searchHeight)));
    area.removeFromTop (std::min (area.getHeight(), gap));
    auto buttons = area.removeFromTop (std::min (area.getHeight(), buttonHeight));
    // At the standard width, 252 pixels remain inside the margins, giving two buttons of 123 with
    // a gap of 6.
    selectAllButton.setBounds (buttons.removeFromLeft (std::min ((w - gap) / 2, w)));
    buttons.removeFromLeft (std::min (buttons.getWidth(), gap));
    selectNoneButton.setBounds (buttons);
    area.removeFromTop (std::min (area.getHeight(), gap));
    // Takes what is left, which at a height from heightForRows() is exactly the shown rows: 184 -
    // 74 = 110, or 5 rows of 22.
    list.setBounds (area);
}
} // namespace Virodad
