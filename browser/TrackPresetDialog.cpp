/*
 * Lets the user narrow a list of track presets by category, search text and star, previews the
 * selected one and hands it to a callback. The preset list shows indexes into the entries given at
 * construction; rebuildModel() works them out again after a search edit, a category change or a
 * star click, then reselects through selectPresetRow(), which keeps list, preview and load button
 * in step. The select methods ignore an unchanged value, which stops the lists' own notifications
 * from looping. Closing may delete the dialog, so the callbacks are moved out of it first.
 */
#include "browser/TrackPresetDialog.h"

#include "browser/BrowserPanel.h"
#include "browser/BrowserTreeItems.h"
#include "browser/TagChipRows.h"
#include "browser/TrackPresetManager.h"
#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/SelectorComponentBase.h"
#include "widgets/StarIcon.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

#include <utility>

namespace Virodad
{
namespace
{
// Heights are in pixels; pageStep is the number of rows Page Up and Page Down move.
constexpr int categoryRowHeight = 26, presetRowHeight = 28, pageStep = 8;

// Both lists mark the selected row with a tint and an accent edge, a hovered one with the accent fading to the right.
void paintRowBackground (juce::Graphics& g, int w, int h, bool selected, bool hovered)
{
    const auto& p = ThemePalette::instance();
    // Selection wins over hovering, so a row that is both shows only the tint and the edge.
    if (selected)
    {
        g.fillAll (p.accent.primary.withAlpha (0.2f));
        g.setColour (p.accent.primary);
        g.fillRect (0, 0, 2, h);
    }
    else if (hovered)
        fillFadingHighlight (g, juce::Rectangle<int> (w, h).toFloat(), p.accent.primary, 0.0f);
}
} // namespace

// Passes the list's calls on to the dialog, which owns the data, so the row count follows
// dialog.categories. After that vector changes the list needs updateContent().
struct TrackPresetDialog::CategoryListModel : juce::ListBoxModel
{
    explicit CategoryListModel (TrackPresetDialog& d) : dialog (d) {}
    int getNumRows() override { return (int) dialog.categories.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        dialog.paintCategoryRow (g, row, w, h, selected, row == hoverRow);
    }
    void selectedRowsChanged (int row) override
    {
        // The list reports -1 when its selection is cleared; that must not change the category.
        if (row >= 0)
            dialog.selectCategory (row);
    }
    TrackPresetDialog& dialog;
    // Written by the dialog's mouseMove(); -1 means the pointer is over no row.
    int hoverRow = -1;
};

// The same kind of adapter for the presets. It also tells a click on the star from a plain choice,
// and treats a double click like the Return key.
struct TrackPresetDialog::PresetListModel : juce::ListBoxModel
{
    explicit PresetListModel (TrackPresetDialog& d) : dialog (d) {}
    int getNumRows() override { return (int) dialog.rows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        dialog.paintPresetRow (g, row, w, h, selected, row == hoverRow);
    }
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override
    {
        // e.x is relative to the component that received the click, so the width has to come from
        // that component too. The list's full width would put the star in the wrong place when a
        // scroll bar narrows the rows.
        const int width = e.eventComponent != nullptr ? e.eventComponent->getWidth() : dialog.presetList.getWidth();
        dialog.clickPresetRow (row, e.x, width);
    }
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { returnKeyPressed (row); }
    void returnKeyPressed (int row) override
    {
        // Loading works on the dialog's selected row, so the row has to be selected first.
        dialog.selectPresetRow (row);
        dialog.loadSelectedPreset();
    }
    void selectedRowsChanged (int row) override
    {
        if (row >= 0)
            dialog.selectPresetRow (row);
    }
    TrackPresetDialog& dialog;
    int hoverRow = -1;
};

// ---- preview pane

TrackPresetDialog::PreviewPane::PreviewPane (TrackPresetDialog& o) : owner (o) {}

// Copies what the pane shows, so the entry need not outlive the call. For null only shown, chain
// and tags are reset; the other texts keep their old values, and paint() leaves before drawing
// them.
void TrackPresetDialog::PreviewPane::setEntry (const PresetEntry* entry)
{
    shown = entry != nullptr;
    chain.clear();
    tags.clear();
    if (entry != nullptr)
    {
        name = entry->name;
        categoryText = entry->category.isNotEmpty() ? entry->category : juce::translate ("Other");
        auto type = entry->trackType.isNotEmpty() ? entry->trackType : juce::String ("instrument");
        // "instrument" becomes "Instrument", is translated, and then fills the placeholder to give
        // "Instrument Track". Because the placeholder is replaced after translation, a language
        // can put the type word anywhere in the phrase.
        type = juce::translate (type.substring (0, 1).toUpperCase() + type.substring (1));
        typeText = juce::translate ("%TYPE% Track").replace ("%TYPE%", type);
        description = entry->description;
        tags = entry->tags;
        isFactory = entry->isFactory;
        // Read again at every selection; a missing or bad file gives no chain.
        chain = TrackPresetManager::describeDevices (TrackPresetManager::readTrackFromFile (entry->file));
    }
    repaint();
}

// The kind is the first half of a chain pair. A kind not listed here gets a neutral button colour
// instead of an accent.
juce::Colour TrackPresetDialog::PreviewPane::chainColour (const juce::String& kind)
{
    const auto& p = ThemePalette::instance();
    if (kind == "inst")
        return p.accent.primary;
    if (kind == "midi-fx")
        return p.accent.secondary;
    if (kind == "int-fx")
        return p.accent.tertiary;
    return p.button.backgroundHover;
}

TrackPresetDialog::PreviewPane::Layout TrackPresetDialog::PreviewPane::layout() const
{
    Layout l;
    l.inner = getLocalBounds().reduced (12, 10);
    auto rest = l.inner;
    // A request is capped at the height left, so in a short pane the later sections come out empty
    // instead of running past the bottom.
    const auto take = [&rest] (int h) { return rest.removeFromTop (juce::jmin (rest.getHeight(), h)); };
    l.name = take (24);
    take (4);
    l.chipLine = take (20);
    take (10);
    l.rule = take (1);
    take (10);
    if (description.isNotEmpty())
    {
        l.description = take (ThemedDialog::measureSmallTextHeight (description, l.inner.getWidth()));
        take (10);
    }
    const juce::Font chipFont (11.0f);
    if (!tags.isEmpty())
    {
        // Only the height is kept here; drawTagChips() flows the tags again inside the reserved
        // rectangle. Both use an 11 point font, and a different one there could wrap the tags onto
        // more lines than were reserved.
        const auto flow = layoutTagChips (tags, tags.size(), chipFont, rest, getHeight());
        l.tags = take (flow.usedHeight);
        take (6);
    }
    if (!chain.empty())
    {
        l.heading = take (16);
        take (4);
        // The chain gets everything that is left, since nothing follows it.
        l.chain = rest;
    }
    return l;
}

void TrackPresetDialog::PreviewPane::drawTagChips (juce::Graphics& g, juce::Rectangle<int>& area, const PreviewPane& pane,
                                                   int count)
{
    const juce::Font font (11.0f);
    const auto flow = layoutTagChips (pane.tags, count, font, area, pane.getHeight());
    // The loop runs over the chips placed, not over count, because the layout stops at the first
    // tag that does not fit. Chip i belongs to tag i, as none is skipped before that.
    for (size_t i = 0; i < flow.chips.size(); ++i)
        drawPresetChip (g, flow.chips[i], pane.tags[(int) i], ThemePalette::instance().accent.primary, font);
    area.removeFromTop (flow.usedHeight);
}

void TrackPresetDialog::PreviewPane::paint (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    g.setColour (p.dialog.rowEven);
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (p.combo.outline);
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);
    const auto l = layout();
    // With nothing selected only the hint is drawn. Returning here also keeps texts left from an
    // earlier entry off the screen.
    if (!shown)
    {
        g.setColour (p.text.muted);
        g.setFont (13.0f);
        g.drawFittedText (juce::translate ("Select a preset to see what it contains."), l.inner,
                          juce::Justification::centred, 3);
        return;
    }

    g.setColour (p.text.bright);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (name, l.name, juce::Justification::centredLeft, true);

    const juce::Font small (11.0f);
    auto line = l.chipLine;
    // 16 pixels of padding are shared by both sides of the text. A long category is capped at the
    // inner width, and the type text then gets whatever is left of the line, possibly nothing.
    const int chipWidth = juce::jmin (chipTextWidth (small, categoryText) + 16, l.inner.getWidth());
    drawPresetChip (g, line.removeFromLeft (chipWidth), categoryText, p.accent.primary, small);
    line.removeFromLeft (juce::jmin (line.getWidth(), 6));
    auto typeLine = typeText;
    if (isFactory)
        typeLine << "  -  " << juce::translate ("Factory");
    g.setColour (p.text.muted);
    g.setFont (small);
    g.drawText (typeLine, line, juce::Justification::centredLeft, true);

    g.setColour (p.combo.outline);
    g.fillRect (l.rule);
    // The rectangle is tested rather than the text: it is empty both without a description and
    // when no height was left for one.
    if (!l.description.isEmpty())
        ThemedDialog::drawSmallText (g, description, l.description, p.text.label);

    // Like drawTagChips(), but the colour is asked for by index, so that each device in the chain
    // can be coloured by its kind.
    const auto flowChips = [&] (juce::Rectangle<int> area, const juce::StringArray& texts,
                                const std::function<juce::Colour (int)>& colourOf)
    {
        const auto flow = layoutTagChips (texts, texts.size(), small, area, getHeight());
        for (size_t i = 0; i < flow.chips.size(); ++i)
            drawPresetChip (g, flow.chips[i], texts[(int) i], colourOf ((int) i), small);
    };
    if (!l.tags.isEmpty())
    {
        auto tagArea = l.tags;
        drawTagChips (g, tagArea, *this, tags.size());
    }
    if (!chain.empty() && !l.heading.isEmpty())
    {
        g.setColour (p.text.muted);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (juce::translate ("Signal chain").toUpperCase(), l.heading, juce::Justification::centredLeft, true);
        juce::StringArray labels;
        for (const auto& item : chain)
            labels.add (item.second);
        // Labels are added in chain order, so the index of a chip is also the index of its kind in
        // chain.
        flowChips (l.chain, labels, [this] (int i) { return chainColour (chain[(size_t) i].first); });
    }
}

// ---- the dialog

TrackPresetDialog::TrackPresetDialog (std::vector<PresetEntry> e, TrackPresetPicker::ChosenCallback load,
                                      TrackPresetPicker::StyleCallback style)
    : entries (std::move (e)), onLoad (std::move (load)), onStyle (std::move (style)),
      recentPaths (TrackPresetPicker::recentPresets()), categoryModel (std::make_unique<CategoryListModel> (*this)),
      presetModel (std::make_unique<PresetListModel> (*this)), previewPane (*this)
{
    // The look-and-feel object is shared and not owned here; the destructor has to detach it
    // before this component goes away.
    setLookAndFeel (&ThemedDialog::getLookAndFeel());
    const auto& p = ThemePalette::instance();

    titleLabel.setText (juce::translate ("Select Track Preset"), juce::dontSendNotification);
    ThemedDialog::styleLabel (titleLabel, 3);
    addAndMakeVisible (titleLabel);

    SelectorComponentBase::styleSearchBox (searchBox, juce::translate ("Search presets..."));
    searchBox.addListener (this);
    // A key listener sees a key before the editor does. That lets the arrow and page keys move
    // through the presets while the focus stays in the search box.
    searchBox.addKeyListener (this);
    addAndMakeVisible (searchBox);

    // The switch exists only if there is a callback to receive the choice, so getStyleSwitch() can
    // return null and resized() has to check for it.
    if (onStyle != nullptr)
    {
        styleSwitch = std::make_unique<TrackPresetPicker::StyleSwitch>();
        // The value is set before onChange is attached, so setting the start value cannot reach
        // styleChosen().
        styleSwitch->setValue ((int) TrackPresetPicker::Style::Browser);
        styleSwitch->onChange = [this] (TrackPresetPicker::Style s) { styleChosen (s); };
        addAndMakeVisible (*styleSwitch);
    }

    for (auto [label, text] : {std::pair (&categoriesHeading, "Categories"), std::pair (&presetsHeading, "Presets"),
                               std::pair (&previewHeading, "Preset Preview")})
    {
        label->setText (juce::translate (text).toUpperCase(), juce::dontSendNotification);
        ThemedDialog::styleLabel (*label, 2);
        label->setColour (juce::Label::textColourId, p.text.muted);
        addAndMakeVisible (*label);
    }

    categoryList.setModel (categoryModel.get());
    categoryList.setRowHeight (categoryRowHeight);
    presetList.setModel (presetModel.get());
    presetList.setRowHeight (presetRowHeight);
    for (auto* list : {&categoryList, &presetList})
    {
        list->setMultipleSelectionEnabled (false);
        list->setOutlineThickness (1);
        ThemedDialog::styleListBox (*list);
        list->getViewport()->setScrollBarThickness (10);
        // The rows are child components and take the mouse events themselves. Passing true
        // includes nested children, without which mouseMove() would not see the pointer over a
        // row.
        list->addMouseListener (this, true);
        addAndMakeVisible (*list);
    }
    addAndMakeVisible (previewPane);

    ThemedDialog::styleLabel (countLabel, 0);
    countLabel.setColour (juce::Label::textColourId, p.dialog.subduedText);
    countLabel.setFont (juce::Font (11.0f));
    addAndMakeVisible (countLabel);

    // The accent set-up goes to the confirming button.
    ThemedDialog::setupPrimaryButton (*this, loadButton, juce::translate ("Load Preset"), "trackPresetLoad",
                                      [this] { loadSelectedPreset(); });
    ThemedDialog::setupSecondaryButton (*this, cancelButton, juce::translate ("Cancel"), "trackPresetCancel",
                                        [this] { closeWithResult (0); });
    addAndMakeVisible (loadButton);
    addAndMakeVisible (cancelButton);

    // The lists, their models and the preview must be set up by now, as this fills them and
    // selects the first preset. setSize() comes last because it triggers resized(), which places
    // the children.
    rebuildModel (false);
    setSize (defaultWidth, defaultHeight);
}

// Undoes the links made in the constructor while both ends still exist: the listeners registered
// on the children and the models the lists point to.
TrackPresetDialog::~TrackPresetDialog()
{
    setLookAndFeel (nullptr);
    searchBox.removeKeyListener (this);
    categoryList.removeMouseListener (this);
    presetList.removeMouseListener (this);
    categoryList.setModel (nullptr);
    presetList.setModel (nullptr);
}

// Favourites are looked up by full file path. When the feature is unavailable the hooks are not
// asked and no entry counts as starred.
bool TrackPresetDialog::isFavourite (const PresetEntry& entry) const
{
    return TrackPresetPicker::favouritesAvailable()
           && TrackPresetPicker::favouriteHooks().isFavourite (entry.file.getFullPathName());
}

// Recomputes categories, rows and selection from entries, searchText and selectedCategory; callers
// change those first. The selected preset is remembered by path because its row number may differ
// afterwards. If it is row 5 before and row 2 after, row 2 is chosen; if it is filtered out, row 0
// is; with no rows at all, none is.
void TrackPresetDialog::rebuildModel (bool keepSelection)
{
    juce::String remembered;
    // This has to happen before rows is replaced, since getSelectedEntry() looks the entry up
    // through it.
    if (const auto* entry = keepSelection ? getSelectedEntry() : nullptr)
        remembered = entry->file.getFullPathName();

    const auto favourite = [this] (const PresetEntry& e) { return isFavourite (e); };
    categories = TrackPresetDialogModel::buildCategories (entries, searchText, favourite, recentPaths,
                                                          TrackPresetPicker::favouritesAvailable());
    // The new category list may be shorter than the old one, so the index is checked before it is
    // used below.
    if (selectedCategory < 0 || selectedCategory >= (int) categories.size())
        selectedCategory = 0;
    // A search that empties the chosen row falls back to "All Presets".
    if (!categories.empty() && searchText.isNotEmpty() && categories[(size_t) selectedCategory].count == 0
        && categories.front().count > 0)
        selectedCategory = 0;
    rows = categories.empty() ? std::vector<int>{}
                              : TrackPresetDialogModel::filterEntries (entries, categories[(size_t) selectedCategory],
                                                                       searchText, favourite, recentPaths);
    int chosen = rows.empty() ? -1 : 0;
    if (remembered.isNotEmpty())
        for (int r = 0; r < (int) rows.size(); ++r)
            if (entries[(size_t) rows[(size_t) r]].file.getFullPathName() == remembered)
            {
                chosen = r;
                break;
            }

    categoryList.updateContent();
    presetList.updateContent();
    // The list answers by calling selectCategory() with the same index, which returns at once.
    // Without that check the rebuild would start itself again.
    categoryList.selectRow (selectedCategory);
    // The same row number can now stand for another entry, and -1 is itself a possible target, so
    // the stored row must equal neither or selectPresetRow() would return early.
    selectedRow = -2; // forces the refresh below, also for no selection
    selectPresetRow (chosen);
    countLabel.setText (TrackPresetDialogModel::countText ((int) rows.size()), juce::dontSendNotification);
    repaint();
}

void TrackPresetDialog::selectCategory (int index)
{
    if (index < 0 || index >= (int) categories.size() || index == selectedCategory)
        return;
    // Set before the rebuild, which reads it to filter the rows.
    selectedCategory = index;
    rebuildModel (true);
}

// The one place where the preset selection changes, used by the list, the keyboard and
// rebuildModel(). A row out of range means no selection, which clears the preview and disables the
// load button.
void TrackPresetDialog::selectPresetRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        row = -1;
    if (row == selectedRow)
        return;
    // Stored before the list is touched: selectRow() reports back through selectedRowsChanged()
    // into this method, and the comparison above then ends the second call.
    selectedRow = row;
    if (row < 0)
        presetList.deselectAllRows();
    else
    {
        presetList.selectRow (row);
        presetList.scrollToEnsureRowIsOnscreen (row);
    }
    previewPane.setEntry (getSelectedEntry());
    loadButton.setEnabled (getSelectedEntry() != nullptr);
}

// Goes from the selected row through rows to an index into entries. The pointer refers to an
// element of entries, so it is usable only while the dialog lives; null means no selection.
const TrackPresetManager::PresetEntry* TrackPresetDialog::getSelectedEntry() const
{
    if (selectedRow < 0 || selectedRow >= (int) rows.size())
        return nullptr;
    return &entries[(size_t) rows[(size_t) selectedRow]];
}

// Shared by the button, Return and a double click; without a selection it does nothing and the
// dialog stays open. The file joins the recent list first, then the call-out closes, and the
// callback runs last.
void TrackPresetDialog::loadSelectedPreset()
{
    const auto* selected = getSelectedEntry();
    if (selected == nullptr)
        return;
    // Closing may delete the dialog: work on copies from here.
    const auto entry = *selected;
    // Taking the callback out of the member also means a second call cannot run it again.
    auto callback = std::exchange (onLoad, nullptr);
    TrackPresetPicker::addRecentPreset (entry.file.getFullPathName());
    closeWithResult (1);
    if (callback != nullptr)
        callback (entry);
}

void TrackPresetDialog::closeWithResult (int result)
{
    TrackPresetPicker::closeEnclosingCallOut (this, result);
}

// Browser is the style already showing, so choosing it changes nothing. For another style the
// callback is moved to a local, because the member may be gone once the dialog has closed.
void TrackPresetDialog::styleChosen (TrackPresetPicker::Style style)
{
    if (style == TrackPresetPicker::Style::Browser)
        return;
    auto callback = std::exchange (onStyle, nullptr);
    closeWithResult (0);
    if (callback != nullptr)
        callback (style);
}

// Handles only the star; a plain click selects through selectedRowsChanged(). The sensitive zone
// starts 4 pixels left of the star and runs to the row's end: with the star at x 276, a click at
// 272 toggles it and one at 271 does not.
void TrackPresetDialog::clickPresetRow (int row, int x, int rowWidth)
{
    if (!TrackPresetPicker::favouritesAvailable() || row < 0 || row >= (int) rows.size())
        return;
    const auto star = Browser::starArea (rowWidth, presetRowHeight);
    if (x < star.getX() - 4)
        return;
    const auto path = entries[(size_t) rows[(size_t) row]].file.getFullPathName();
    auto& hooks = TrackPresetPicker::favouriteHooks();
    hooks.setFavourite (path, !hooks.isFavourite (path));
    // A changed star can alter the category counts and the rows shown, so everything is recomputed
    // with the selected preset kept if it is still listed.
    rebuildModel (true);
}

// Reached directly or from the search box through the key listener. True means the key is used up;
// false passes it on, so that typing still reaches the editor. A comparison with a plain key code
// matches only without modifiers, so Shift with an arrow is left to the editor.
bool TrackPresetDialog::keyPressed (const juce::KeyPress& key)
{
    const int last = (int) rows.size() - 1;
    const auto step = [&] (int delta)
    {
        if (rows.empty())
            return false;
        // The target is held within the list: with 5 rows and row 2 selected, Page Down asks for
        // 10 and gets 4. Without a selection either direction starts at row 0.
        selectPresetRow (selectedRow < 0 ? 0 : juce::jlimit (0, last, selectedRow + delta));
        return true;
    };
    if (key == juce::KeyPress::upKey)
        return step (-1);
    if (key == juce::KeyPress::downKey)
        return step (1);
    if (key == juce::KeyPress::pageUpKey)
        return step (-pageStep);
    if (key == juce::KeyPress::pageDownKey)
        return step (pageStep);
    if (key == juce::KeyPress::returnKey)
    {
        loadSelectedPreset();
        return true;
    }
    return false;
}

void TrackPresetDialog::textEditorTextChanged (juce::TextEditor& editor)
{
    if (editor.getText() == searchText)
        return;
    // rebuildModel() filters by searchText, so the new text must be stored first.
    searchText = editor.getText();
    rebuildModel (true);
}

void TrackPresetDialog::textEditorReturnKeyPressed (juce::TextEditor&) { loadSelectedPreset(); }
// keyPressed() does not use Escape, so the key gets through to the editor and closes the dialog
// from here.
void TrackPresetDialog::textEditorEscapeKeyPressed (juce::TextEditor&) { closeWithResult (0); }

// Events arrive from the dialog and from rows of either list, each with its own coordinates, so
// the pointer is compared in screen coordinates. Both lists are checked each time: entering one
// clears the hover mark in the other.
void TrackPresetDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto screen = e.getScreenPosition();
    const auto track = [&] (juce::ListBox& list, int& hoverRow)
    {
        const int row = list.getScreenBounds().contains (screen)
                            ? list.getRowContainingPosition (list.getLocalPoint (nullptr, screen).x,
                                                             list.getLocalPoint (nullptr, screen).y)
                            : -1;
        // Repainting only when the row changes avoids redrawing the list at every movement of the
        // pointer.
        if (row != hoverRow)
        {
            hoverRow = row;
            list.repaint();
        }
    };
    track (categoryList, categoryModel->hoverRow);
    track (presetList, presetModel->hoverRow);
}

// Leaving one row for the next also counts as an exit, so the position is tested again instead of
// clearing the mark. Outside both lists the test gives -1 for each.
void TrackPresetDialog::mouseExit (const juce::MouseEvent& e) { mouseMove (e); }

void TrackPresetDialog::parentHierarchyChanged()
{
    // The hierarchy also changes while the dialog is not on screen, when it cannot take the focus.
    // Once it is showing, the user can type a search straight away.
    if (isShowing())
        searchBox.grabKeyboardFocus();
}

// Cuts header and footer off first and shares the rest among three columns. At 960 by 580 the area
// inside the margins is 928 wide: categories get 208, the preview 300 and the presets 396, with
// gaps of 12 between them. The jmin() calls keep each cut within what is left when the dialog is
// small.
void TrackPresetDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    auto header = area.removeFromTop (juce::jmin (26, area.getHeight()));
    if (styleSwitch != nullptr)
    {
        auto slot = header.removeFromRight (juce::jmin (TrackPresetPicker::StyleSwitch::width, header.getWidth()));
        styleSwitch->setBounds (slot.withSizeKeepingCentre (slot.getWidth(), TrackPresetPicker::StyleSwitch::height));
        header.removeFromRight (juce::jmin (8, header.getWidth()));
    }
    searchBox.setBounds (header.removeFromRight (juce::jmin (280, header.getWidth())));
    titleLabel.setBounds (header.withTrimmedRight (juce::jmin (8, header.getWidth())));
    area.removeFromTop (juce::jmin (8, area.getHeight()));

    const auto footer = area.removeFromBottom (juce::jmin (30, area.getHeight()));
    // The buttons have to be placed first, because the count's width is measured up to the load
    // button. If there is no room the width becomes 0.
    ThemedDialog::layoutButtonRow (footer, loadButton, &cancelButton);
    const int countWidth = juce::jlimit (0, 96, loadButton.getX() - 8 - area.getX());
    countLabel.setBounds (area.getX(), footer.getY(), countWidth, footer.getHeight());
    // Kept for paintHints(), which draws without child components. Taking 10 off the middle
    // centres the chips, which are 20 high: in a footer of 30 they start 5 below its top.
    hintOrigin = {countLabel.getRight() + 12, footer.getY() + footer.getHeight() / 2 - 10};

    auto content = area.withTrimmedBottom (juce::jmin (8, area.getHeight()));
    auto left = content.removeFromLeft (juce::jmin (content.getWidth() / 4, 208));
    content.removeFromLeft (juce::jmin (12, content.getWidth()));
    const int remaining = content.getWidth();
    // Below 600 the presets and the preview share the space equally. The switch is smooth, as 599
    // gives the preview 299 and 600 gives it 300.
    auto right = content.removeFromRight (remaining < 600 ? remaining / 2 : 300);
    auto middle = content.withTrimmedRight (juce::jmin (12, content.getWidth()));
    ThemedDialog::placeRowFromTop (left, categoriesHeading, 18);
    categoryList.setBounds (left);
    ThemedDialog::placeRowFromTop (middle, presetsHeading, 18);
    presetList.setBounds (middle);
    ThemedDialog::placeRowFromTop (right, previewHeading, 18);
    previewPane.setBounds (right);
}

void TrackPresetDialog::paint (juce::Graphics& g)
{
    ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
    paintHints (g);
}

// Walks x to the right from hintOrigin: key chips 4 apart, 3 before the label, 16 before the next
// group. Chips are at least 20 wide, so a single arrow does not get a narrow sliver.
void TrackPresetDialog::paintHints (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    const juce::Font font (11.0f);
    const juce::String up = juce::String::charToString ((juce::juce_wchar) 0x2191),
                       down = juce::String::charToString ((juce::juce_wchar) 0x2193);
    const std::vector<std::pair<juce::StringArray, juce::String>> groups{
        {{up, down}, juce::translate ("Browse")}, {{"Enter"}, juce::translate ("Load")}, {{"Esc"}, juce::translate ("Close")}};
    int x = hintOrigin.x;
    for (const auto& [keys, label] : groups)
    {
        for (int k = 0; k < keys.size(); ++k)
        {
            const int w = juce::jmax (chipTextWidth (font, keys[k]) + 12, 20);
            drawPresetChip (g, {x, hintOrigin.y, w, 20}, keys[k], p.button.backgroundIdle, font);
            x += w + (k + 1 < keys.size() ? 4 : 3);
        }
        const int w = chipTextWidth (font, label);
        g.setColour (p.text.muted);
        g.setFont (font);
        g.drawText (label, x, hintOrigin.y, w, 20, juce::Justification::centredLeft, false);
        x += w + 16;
    }
}

void TrackPresetDialog::paintCategoryRow (juce::Graphics& g, int row, int w, int h, bool selected, bool hovered)
{
    // The list can ask for a row that is past the current data; such a row is left blank.
    if (row < 0 || row >= (int) categories.size())
        return;
    const auto& p = ThemePalette::instance();
    const auto& c = categories[(size_t) row];
    paintRowBackground (g, w, h, selected, hovered);
    // In a row 208 wide the count takes 34 at x 164 and the label gets 154 from x 10, so the two
    // cannot overlap.
    const int countWidth = juce::jmin (w - 20, 34);
    // Selection decides first, then the count: a category without matches is dimmed but can still
    // be chosen.
    const auto labelColour = selected ? p.text.bright : c.count > 0 ? p.text.label : p.text.muted.withAlpha (0.5f);
    const auto countColour = selected ? p.text.bright.withAlpha (0.8f)
                             : c.count > 0 ? p.text.muted.withAlpha (0.8f)
                                           : p.text.muted.withAlpha (0.4f);
    g.setColour (labelColour);
    g.setFont (13.0f);
    g.drawText (c.label, 10, 0, w - 20 - countWidth, h, juce::Justification::centredLeft, true);
    g.setColour (countColour);
    g.setFont (11.0f);
    g.drawText (juce::String (c.count), w - 10 - countWidth, 0, countWidth, h, juce::Justification::centredRight, false);
}

void TrackPresetDialog::paintPresetRow (juce::Graphics& g, int row, int w, int h, bool selected, bool hovered)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& p = ThemePalette::instance();
    const auto& entry = entries[(size_t) rows[(size_t) row]];
    paintRowBackground (g, w, h, selected, hovered);
    juce::Rectangle<int> text (10, 0, w - 20, h);
    if (TrackPresetPicker::favouritesAvailable())
    {
        // The same area that clickPresetRow() tests, so the star drawn and the star clicked agree
        // as long as h is the list's row height.
        const auto star = Browser::starArea (w, h);
        const bool starred = isFavourite (entry);
        g.setColour (starred ? p.accent.primary.brighter (0.15f) : p.text.muted.withAlpha (0.45f));
        drawStarIcon (g, star, starred);
        // Ends the name 14 pixels before the star. With w 300 and the star at x 276 the width is
        // 280 - 28 = 252, so the text runs from 10 to 262.
        text.setWidth (juce::jmax (0, text.getWidth() - (w - star.getX() + 4)));
    }
    g.setColour (selected ? p.text.bright : p.text.label);
    g.setFont (juce::Font (13.0f, selected ? juce::Font::bold : juce::Font::plain));
    g.drawText (entry.name, text, juce::Justification::centredLeft, true);
}

// A user area of 1280 by 600 gives 960 by 552. The inner jmax() keeps an area smaller than the
// margin from producing a negative size.
juce::Point<int> TrackPresetDialog::sizeForDisplay (juce::Rectangle<int> userArea)
{
    return {juce::jmin (defaultWidth, juce::jmax (0, userArea.getWidth() - 48)),
            juce::jmin (defaultHeight, juce::jmax (0, userArea.getHeight() - 48))};
}

namespace TrackPresetPicker
{
// Builds the dialog, sizes it for the display that holds the anchor, or the primary one if the
// anchor has no area, and hands its ownership to the call-out. If no display is found, the size
// set by the constructor stays.
void showBrowserStyle (PresetList presets, ChosenCallback onChosen, juce::Rectangle<int> anchor, StyleCallback onStyle)
{
    auto dialog = std::make_unique<TrackPresetDialog> (std::move (presets), std::move (onChosen), std::move (onStyle));
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = anchor.getWidth() > 0 && anchor.getHeight() > 0 ? displays.getDisplayForRect (anchor)
                                                                           : displays.getPrimaryDisplay();
    if (display != nullptr)
    {
        const auto user = display->userArea;
        const auto size = TrackPresetDialog::sizeForDisplay (user);
        // Sized before the launch, so the call-out is given a dialog that already has its final
        // dimensions.
        dialog->setSize (size.x, size.y);
        // Nothing to centre on: the middle of the display.
        if (anchor.isEmpty())
            anchor = user.withSizeKeepingCentre (1, 1);
    }
    SelectorComponentBase::launchCentredCallOut (std::move (dialog), anchor);
}
} // namespace TrackPresetPicker
} // namespace Virodad
