/*
 * Shows the synth's waveforms as a scrolling grid of icon tiles, meant to sit in a call-out box,
 * and reports each choice through onChoose. sourceIds holds what may be shown; the category and
 * the search text cut it down to filteredIds, and the focused, hovered and animated tiles are
 * indices into that list, so a rebuild has to renew them. Long lists switch on browseMode, which
 * adds a search row and a category column. Arrow keys apply a waveform while the popup stays open,
 * and Escape goes back to the id given by the first setCurrentWaveform call. Hit-testing,
 * scrolling and painting share gridArea() and tileBounds(), so what is drawn and what reacts stay
 * aligned.
 */
#include "widgets/WaveformPickerPopup.h"

#include "widgets/WaveformCatalogue.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/SelectorComponentBase.h"

#include <algorithm>
#include <cmath>

namespace
{
// gridArea(), categoryAt(), resized() and paint() all lay out from these, and the fixed sizes in
// updateSize() already contain them as plain numbers, so a change here must be carried over there.
constexpr int searchRowHeight = 34, categoryWidth = 104, stripHeight = 60, categoryRowHeight = 21;

// Dropping the saturation keeps the rack colour's brightness but removes its tint. The call-out
// background and the popup body both use it, so the two join without a visible edge.
juce::Colour greyPanel()
{
    return ThemePalette::instance().rack.top.withSaturation (0.0f);
}

} // namespace

WaveformCallOutLook& WaveformCallOutLook::instance()
{
    static WaveformCallOutLook look;
    return look;
}

// The unnamed image is the cache JUCE offers for a prepared background. Nothing is stored in it,
// so the shape is drawn afresh from the current palette on each call.
void WaveformCallOutLook::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                    juce::Image&)
{
    g.setColour (greyPanel());
    g.fillPath (path);
    g.setColour (ThemePalette::instance().border.panel);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

WaveformPickerPopup::WaveformPickerPopup() : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBoundDivided)
{
    SelectorComponentBase::styleSearchBox (searchBox, "Search waveforms");
    // Added without being shown: resized() decides its visibility from browseMode.
    addChildComponent (searchBox);
    searchBox.addKeyListener (this);
    searchBox.onTextChange = [this] {
        searchText = searchBox.getText().trim().toLowerCase();
        rebuildFilteredList();
    };
    searchBox.onEscapeKey = [this] {
        // Escape works in two steps: with a search active it only clears the text, and the change
        // notification then restores the list; with no search it closes the popup and reverts.
        if (searchText.isNotEmpty())
            searchBox.setText ({}, true);
        else
            closeAndRevert();
    };
    const auto& order = WaveformCatalogue::displayOrder();
    sourceIds.assign (order.begin(), order.end());
    setWantsKeyboardFocus (true);
    // The size comes first because rebuilding the list scrolls the current tile into view, which
    // needs the final grid height.
    updateSize();
    rebuildFilteredList();
}

WaveformPickerPopup::~WaveformPickerPopup()
{
    // Neither a timer tick nor a key event from the search box may reach the popup while it is
    // being destroyed.
    stopTimer();
    searchBox.removeKeyListener (this);
}

void WaveformPickerPopup::setHiddenWaveforms (std::vector<int> hidden)
{
    // Starts again from the full display order, so each call replaces the earlier hidden set
    // instead of adding to it, and the browsing order is kept.
    sourceIds.clear();
    for (int id : WaveformCatalogue::displayOrder())
        if (std::find (hidden.begin(), hidden.end(), id) == hidden.end())
            sourceIds.push_back (id);
    updateSize();
    rebuildFilteredList();
}

// Only tests call it: no owner disables waveforms yet.
void WaveformPickerPopup::setDisabledWaveforms (std::vector<int> ids)
{
    disabledIds = std::move (ids);
    // Disabled ids do not count towards the browse mode threshold, so this change alone can add or
    // remove the search row and the category column.
    updateSize();
    rebuildFilteredList();
}

// The first call also fixes the id that Escape returns to. Later calls only move the mark, so an
// owner may echo a choice back here without losing the way back.
void WaveformPickerPopup::setCurrentWaveform (int id)
{
    currentId = id;
    if (!openingIdSet)
    {
        openingId = id;
        openingIdSet = true;
    }
    rebuildFilteredList();
}

void WaveformPickerPopup::setAnimateHover (bool on)
{
    if (animateHover == on)
        return;
    animateHover = on;
    updateHoverAnimation();
    repaint();
}

bool WaveformPickerPopup::isDisabled (int id) const
{
    return std::find (disabledIds.begin(), disabledIds.end(), id) != disabledIds.end();
}

// Browse mode depends on the enabled waveforms (13 or more), but the row count includes the
// disabled ones, since they still take up tiles. Between one and four rows are given room; further
// rows are reached by scrolling.
void WaveformPickerPopup::updateSize()
{
    const auto enabled = std::count_if (sourceIds.begin(), sourceIds.end(), [this] (int id) { return !isDisabled (id); });
    browseMode = enabled > 12;
    const int rows = juce::jlimit (1, 4, ((int) sourceIds.size() + columns - 1) / columns);
    // The grid gets whole rows and the same width in both modes. Height: 106 is 34 for search, 60
    // for the strip and 12 for margins, while 72 is 60 + 12. Width: 474 - 104 - 12 and 370 - 12
    // both leave 358.
    if (browseMode)
        setSize (474, 106 + tileHeight * rows);
    else
        setSize (370, 72 + tileHeight * rows);
    // setSize() calls resized() only when the size really changes, so this call covers an
    // unchanged size.
    resized();
}

void WaveformPickerPopup::resized()
{
    searchBox.setVisible (browseMode);
    searchBox.setBounds (7, 4, juce::jmax (0, getWidth() - 14), juce::jmin (getHeight(), searchRowHeight) - 8);
    scroll = juce::jlimit (0, maxScroll(), scroll);
}

juce::Rectangle<int> WaveformPickerPopup::gridArea() const
{
    auto area = getLocalBounds();
    area.removeFromBottom (stripHeight);
    if (browseMode)
    {
        area.removeFromTop (searchRowHeight);
        area.removeFromLeft (categoryWidth);
    }
    return area.reduced (6);
}

// The result is in popup coordinates with the scroll offset already taken off, so a tile scrolled
// out of view gets bounds outside gridArea().
juce::Rectangle<int> WaveformPickerPopup::tileBounds (int tile) const
{
    const auto grid = gridArea();
    return {grid.getX() + tileWidth * (tile % columns), grid.getY() + tileHeight * (tile / columns) - scroll, tileWidth,
            tileHeight};
}

int WaveformPickerPopup::tileAt (juce::Point<int> p) const
{
    // Without this test, tiles scrolled beneath the search row or the bottom strip would still
    // react to the pointer there.
    if (!gridArea().contains (p))
        return -1;
    for (int k = 0; k < (int) filteredIds.size(); ++k)
        if (tileBounds (k).contains (p))
            return k;
    return -1;
}

// Returns -2 for no category, because -1 already means "All". For example, y = 61 gives (61 - 34 -
// 6) / 21 = 1, the second row, hence category 0.
int WaveformPickerPopup::categoryAt (juce::Point<int> p) const
{
    // The upper limit on y is needed before the division: integer division rounds towards zero, so
    // y = 39 would otherwise give row 0 and select "All" from the gap above the list.
    if (!browseMode || p.x >= categoryWidth || p.y < searchRowHeight + 6)
        return -2;
    const int row = (p.y - searchRowHeight - 6) / categoryRowHeight;
    return row >= 0 && row <= 5 ? row - 1 : -2;
}

int WaveformPickerPopup::maxScroll() const
{
    const int rows = ((int) filteredIds.size() + columns - 1) / columns;
    return juce::jmax (0, rows * tileHeight - gridArea().getHeight());
}

int WaveformPickerPopup::sourceCountIn (int category) const
{
    if (category < 0)
        return (int) sourceIds.size();
    return (int) std::count_if (sourceIds.begin(), sourceIds.end(),
                                [category] (int id) { return WaveformCatalogue::categoryOf (id) == category; });
}

// An id matches if its name, its keywords or the label of an active shape control contains the
// text. The search text is already lower case, but the keywords are compared as stored, so a
// capital letter in them would not be found.
bool WaveformPickerPopup::matchesSearch (int id) const
{
    if (searchText.isEmpty())
        return true;
    if (waveformDisplayName (id).toLowerCase().contains (searchText))
        return true;
    if (juce::String (WaveformCatalogue::keywordsOf (id)).contains (searchText))
        return true;
    const auto info = waveformShapeInfo (id);
    return info.active && juce::String (info.label).toLowerCase().contains (searchText);
}

void WaveformPickerPopup::rebuildFilteredList()
{
    filteredIds.clear();
    for (int id : sourceIds)
        if ((selectedCategory < 0 || WaveformCatalogue::categoryOf (id) == selectedCategory) && matchesSearch (id))
            filteredIds.push_back (id);
    // The focus follows the current waveform, not the old index. It becomes -1 when the filter
    // leaves that waveform out.
    const auto it = std::find (filteredIds.begin(), filteredIds.end(), currentId);
    focusedTile = it == filteredIds.end() ? -1 : (int) (it - filteredIds.begin());
    // The old index could now point at another waveform or past the end. Clearing it before the
    // animation update also stops an animation tied to the old list; the next mouse move finds the
    // hovered tile again.
    hoveredTile = -1;
    updateHoverAnimation();
    scroll = juce::jlimit (0, maxScroll(), scroll);
    if (focusedTile >= 0)
        scrollToTile (focusedTile);
    repaint();
}

// Scrolls by the least amount that brings the tile's whole row into view, and not at all if the
// row is already visible.
void WaveformPickerPopup::scrollToTile (int tile)
{
    const int top = (tile / columns) * tileHeight, visible = gridArea().getHeight();
    if (top < scroll)
        scroll = top;
    else if (top + tileHeight > scroll + visible)
        scroll = top + tileHeight - visible;
    scroll = juce::jlimit (0, maxScroll(), scroll);
}

void WaveformPickerPopup::selectCategory (int category)
{
    if (category == selectedCategory)
        return;
    selectedCategory = category;
    scroll = 0;
    rebuildFilteredList();
}

// Both key and mouse choices come through here, so ids of zero or below and disabled waveforms are
// refused in one place. Choosing the current id again still calls onChoose.
void WaveformPickerPopup::chooseWaveform (int id, bool close)
{
    if (id <= 0 || isDisabled (id))
        return;
    currentId = id;
    if (onChoose)
        onChoose (id);
    if (close)
        dismissEnclosingCallOutBox (this);
    else
        repaint();
}

void WaveformPickerPopup::closeAndRevert()
{
    // Calls onChoose directly and not through chooseWaveform(), so the opening waveform comes back
    // even if it is disabled by now. If nothing has changed, the owner hears nothing.
    if (openingId > 0 && openingId != currentId)
    {
        currentId = openingId;
        if (onChoose)
            onChoose (openingId);
    }
    dismissEnclosingCallOutBox (this);
}

// Moves by delta tiles and applies the result at once. With 29 tiles and focus on 27, a delta of 4
// is clamped to 28. With no focus, a forward move starts at the first tile and a backward one at
// the last.
void WaveformPickerPopup::moveFocus (int delta)
{
    if (filteredIds.empty())
        return;
    const int last = (int) filteredIds.size() - 1;
    int target = focusedTile < 0 ? (delta > 0 ? 0 : last) : juce::jlimit (0, last, focusedTile + delta);
    const int direction = delta > 0 ? 1 : -1;
    // Disabled tiles are passed one at a time in the direction of travel, for row jumps too. If
    // that runs off either end, the focus stays where it was.
    while (target >= 0 && target <= last && isDisabled (filteredIds[(size_t) target]))
        target += direction;
    if (target < 0 || target > last || target == focusedTile)
        return;
    focusedTile = target;
    scrollToTile (target);
    chooseWaveform (filteredIds[(size_t) target], false);
}

// JUCE asks key listeners before the component they listen to, so the arrows move the tile focus
// and not the text caret. Returning false leaves typing and Escape to the search box.
bool WaveformPickerPopup::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The search box hands on the arrows and Return.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey
        || code == juce::KeyPress::downKey || code == juce::KeyPress::returnKey)
        return keyPressed (key);
    return false;
}

bool WaveformPickerPopup::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey)
        moveFocus (-1);
    else if (code == juce::KeyPress::rightKey)
        moveFocus (1);
    else if (code == juce::KeyPress::upKey)
        moveFocus (-columns);
    else if (code == juce::KeyPress::downKey)
        moveFocus (columns);
    else if (code == juce::KeyPress::escapeKey)
        closeAndRevert();
    else if (code == juce::KeyPress::returnKey)
    {
        // Return takes the focused tile, else the first match, so typing a search and pressing
        // Return is enough. With no match it confirms the current waveform.
        const int id = focusedTile >= 0 ? filteredIds[(size_t) focusedTile]
                                        : (!filteredIds.empty() ? filteredIds.front() : currentId);
        chooseWaveform (id, true);
    }
    else if (browseMode && key.getTextCharacter() >= 32)
    {
        // Typing while the popup itself has the focus starts a search: the focus moves to the box
        // and this first character is added by hand, as the box did not receive it.
        searchBox.grabKeyboardFocus();
        searchBox.setText (searchBox.getText() + juce::String::charToString (key.getTextCharacter()), true);
        searchBox.moveCaretToEnd();
    }
    else
        return false;
    return true;
}

void WaveformPickerPopup::mouseMove (const juce::MouseEvent& e)
{
    const int tile = tileAt (e.getPosition()), category = categoryAt (e.getPosition());
    if (tile == hoveredTile && category == hoveredCategory)
        return;
    hoveredTile = tile;
    hoveredCategory = category;
    updateHoverAnimation();
    repaint();
}

void WaveformPickerPopup::mouseExit (const juce::MouseEvent&)
{
    if (hoveredTile == -1 && hoveredCategory == -2)
        return;
    hoveredTile = -1;
    hoveredCategory = -2;
    updateHoverAnimation();
    repaint();
}

void WaveformPickerPopup::mouseDown (const juce::MouseEvent& e)
{
    const int category = categoryAt (e.getPosition());
    // The comparison is with -1 and not 0, so that a click on "All" counts; only -2 falls through
    // to the tiles.
    if (category >= -1)
    {
        selectCategory (category);
        return;
    }
    const int tile = tileAt (e.getPosition());
    if (tile < 0)
        return;
    focusedTile = tile;
    chooseWaveform (filteredIds[(size_t) tile], true);
}

void WaveformPickerPopup::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY scrolls towards the top: 0.5 lowers the offset by 54 pixels, within the
    // limits.
    scroll = juce::jlimit (0, maxScroll(), scroll - juce::roundToInt (wheel.deltaY * 108.0f));
    // The tiles have moved under a pointer that stands still, so the hover is worked out again.
    // mouseMove() returns early if the hovered tile is unchanged, hence the separate repaint.
    mouseMove (e);
    repaint();
}

void WaveformPickerPopup::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
        return;
    // The focus can only be taken once the popup is on screen, which may not yet be so while it is
    // being added to its parent. The request is therefore posted, and the weak reference covers a
    // popup deleted before the message arrives.
    juce::WeakReference<WaveformPickerPopup> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* p = self.get(); p != nullptr && p->isShowing())
        {
            if (p->browseMode)
                p->searchBox.grabKeyboardFocus();
            else
                p->grabKeyboardFocus();
        }
    });
}

// Brings the animation into line with the hover state. Only an enabled waveform with an active
// shape control is animated; in every other case the timer stops.
void WaveformPickerPopup::updateHoverAnimation()
{
    int tile = -1;
    if (animateHover && hoveredTile >= 0 && hoveredTile < (int) filteredIds.size())
    {
        const int id = filteredIds[(size_t) hoveredTile];
        if (!isDisabled (id) && waveformShapeInfo (id).active)
            tile = hoveredTile;
    }
    if (tile != animatedTile)
    {
        // The tile left behind needs one more paint to return to its resting shape, as the timer
        // no longer refreshes it.
        if (animatedTile >= 0)
            repaint (tileBounds (animatedTile));
        animatedTile = tile;
        phase = 0.0;
    }
    if (tile < 0)
    {
        stopTimer();
        return;
    }
    juce::Path a, b;
    const juce::Rectangle<float> box (0, 0, 78, 30);
    buildWaveformIconPath (a, filteredIds[(size_t) tile], box, 0.5f, 78);
    buildWaveformIconPath (b, filteredIds[(size_t) tile], box, 0.8f, 78);
    iconMoves = a != b;
    // Time is counted from now, so the first tick does not include the pause since an earlier
    // animation.
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    if (!isTimerRunning())
        startTimerHz (30);
}

void WaveformPickerPopup::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Advancing by elapsed time keeps the speed the same at any tick rate. The cap means that a
    // two-second stall moves the phase on by only 0.25 s.
    const double dt = juce::jlimit (0.0, 0.25, (now - lastTickMs) / 1000.0);
    lastTickMs = now;
    phase = std::fmod (phase + dt, 2.4);
    if (animatedTile >= 0)
        repaint (tileBounds (animatedTile));
}

void WaveformPickerPopup::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto accent = palette.accent.primary;
    const auto outline = palette.border.panel;
    const auto grey = greyPanel();
    g.fillAll (grey);
    if (browseMode)
    {
        g.setColour (outline.withAlpha (0.6f));
        g.fillRect (0, 33, getWidth(), 1);
        const juce::Rectangle<int> list (0, searchRowHeight, categoryWidth, getHeight() - searchRowHeight - stripHeight);
        g.setColour (grey.darker (0.35f));
        g.fillRect (list);
        g.setColour (outline.withAlpha (0.6f));
        g.fillRect (list.getRight() - 1, list.getY(), 1, list.getHeight());
        // The rows must match categoryAt(): row 0 is category -1, "All", and rows 1 to 5 are
        // categories 0 to 4.
        for (int row = 0; row <= 5; ++row)
        {
            const int category = row - 1;
            const juce::Rectangle<int> r (0, searchRowHeight + 6 + row * categoryRowHeight, categoryWidth - 1,
                                          categoryRowHeight);
            const bool selected = category == selectedCategory, hovered = category == hoveredCategory;
            if (selected)
            {
                g.setColour (accent.withAlpha (0.12f));
                g.fillRect (r);
                g.setColour (accent);
                g.fillRect (r.withWidth (2));
            }
            else if (hovered)
            {
                g.setColour (palette.text.bright.withAlpha (0.045f));
                g.fillRect (r);
            }
            g.setFont (11.5f);
            g.setColour (selected ? accent : hovered ? palette.text.bright : palette.text.label);
            g.drawText (WaveformCatalogue::categoryName (category), r.withTrimmedLeft (9), juce::Justification::centredLeft);
            g.setFont (10.0f);
            g.setColour (selected ? accent.withAlpha (0.85f) : palette.text.muted.withAlpha (0.75f));
            // The count is taken before the search is applied, so it does not change as the user
            // types.
            g.drawText (juce::String (sourceCountIn (category)), r.withTrimmedRight (18).withTrimmedLeft (60),
                        juce::Justification::centredRight);
        }
    }

    const auto grid = gridArea();
    {
        // The clip keeps partly scrolled tiles out of the search row and the strip. It ends with
        // this block, so the parts drawn afterwards are not cut off.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (grid);
        for (int k = 0; k < (int) filteredIds.size(); ++k)
        {
            const auto tile = tileBounds (k);
            if (!tile.intersects (grid))
                continue;
            const int id = filteredIds[(size_t) k];
            const bool current = id == currentId, disabled = isDisabled (id);
            const auto box = tile.toFloat().withSize (84.0f, 50.0f).translated (2.0f, 2.0f);
            Virodad::fillThemedPanel (g, box, 3.0f);
            // One highlight per tile, in the order current, hovered, focused. Disabled tiles get
            // neither of the last two.
            if (current)
            {
                g.setColour (accent.withAlpha (0.12f));
                g.fillRoundedRectangle (box, 3.0f);
                g.setColour (accent.withAlpha (0.55f));
                g.drawRoundedRectangle (box, 3.0f, 1.0f);
            }
            else if (!disabled && k == hoveredTile)
            {
                g.setColour (palette.text.bright.withAlpha (0.05f));
                g.fillRoundedRectangle (box, 3.0f);
                g.setColour (outline.withAlpha (0.7f));
                g.drawRoundedRectangle (box, 3.0f, 0.7f);
            }
            else if (!disabled && k == focusedTile)
            {
                g.setColour (accent.withAlpha (0.3f));
                g.drawRoundedRectangle (box, 3.0f, 0.7f);
            }
            float shape = 0.5f;
            // The shape swings round 0.5 between 0.05 and 0.95 once every 2.4 s. The sine is zero
            // at both ends of the cycle, so the icon leaves its resting shape and wraps round
            // without a jump.
            if (k == animatedTile)
                shape = 0.5f + (iconMoves ? -1.0f : 1.0f) * 0.45f
                                   * (float) std::sin (juce::MathConstants<double>::twoPi * phase / 2.4);
            juce::Path icon;
            buildWaveformIconPath (icon, id, juce::Rectangle<float> (78.0f, 30.0f).withPosition (box.getX() + 3.0f, box.getY() + 3.0f),
                                   shape, 78);
            g.setColour (disabled ? palette.text.muted.withAlpha (0.35f) : accent.withAlpha (current ? 1.0f : 0.8f));
            g.strokePath (icon, juce::PathStrokeType (current ? 1.4f : 1.0f));
            g.setFont (9.0f);
            g.setColour (current ? palette.text.bright : disabled ? palette.text.muted.withAlpha (0.4f) : palette.text.label);
            g.drawFittedText (waveformDisplayName (id),
                              juce::Rectangle<int> ((int) box.getX() + 3, (int) box.getY() + 33, 78, 14),
                              juce::Justification::centred, 1, 0.7f);
        }
    }
    if (filteredIds.empty())
    {
        g.setFont (11.5f);
        g.setColour (palette.text.muted);
        g.drawText ("No match", grid, juce::Justification::centred);
    }
    // Besides hiding the bar when everything fits, this condition keeps the division by max below
    // from dividing by zero.
    if (const int max = maxScroll(); max > 0)
    {
        const int visible = grid.getHeight();
        const juce::Rectangle<int> track (grid.getRight() - 6, grid.getY(), 2, visible);
        g.setColour (outline.withAlpha (0.5f));
        g.fillRect (track);
        // The thumb's share of the track equals the visible share of the content, with a minimum
        // of 18 pixels. For 200 visible and max 100 it is 200 * 200 / 300 = 133; at scroll 50 it
        // then starts 67 * 50 / 100 = 33 pixels down.
        const int thumb = juce::jmax (visible * visible / (visible + max), 18);
        g.setColour (accent.withAlpha (0.45f));
        g.fillRect (track.getX(), grid.getY() + (visible - thumb) * scroll / max, 2, thumb);
    }

    const juce::Rectangle<int> strip (0, getHeight() - stripHeight, getWidth(), stripHeight);
    g.setColour (grey.darker (0.35f));
    g.fillRect (strip);
    g.setColour (outline.withAlpha (0.6f));
    g.fillRect (strip.getX(), strip.getY(), strip.getWidth(), 1);
    // The strip describes the hovered waveform, including a disabled one, and falls back to the
    // current waveform when no tile is hovered.
    const int shownId = hoveredTile >= 0 && hoveredTile < (int) filteredIds.size() ? filteredIds[(size_t) hoveredTile]
                                                                                      : currentId;
    g.setFont (12.5f);
    g.setColour (palette.text.bright);
    g.drawText (waveformDisplayName (shownId), strip.getX() + 10, strip.getY() + 6, strip.getWidth() - 20, 17,
                juce::Justification::centredLeft);
    const auto info = waveformShapeInfo (shownId);
    g.setFont (12.0f);
    g.setColour (palette.text.muted);
    g.drawFittedText (info.active ? juce::String (info.tooltip) : juce::String ("Shape is inactive for this waveform."),
                      strip.getX() + 10, strip.getY() + 24, strip.getWidth() - 20, 32, juce::Justification::topLeft, 2);
}
