/*
 * Shows a device's presets as two lists, categories on the left and the matching presets on the
 * right, narrowed by a search field. Data runs one way: refresh reads the files into all,
 * rebuildCategories derives the category rows, and applyFilter derives visible, which the
 * right-hand list paints and clicks are resolved against. The filtering flag keeps selection
 * changes made by the code from starting a further filter pass. Choosing, starring and deleting
 * are left to the callbacks, after which the lists are derived again.
 */
#include "widgets/PresetBrowser.h"

#include "effects/editors/PresetFileReading.h"
#include "theme/ThemePalette.h"
#include "widgets/SelectorComponentBase.h"

namespace
{
constexpr int margin = 6, searchHeight = 22, labelRowHeight = 16, starArea = 22;
const juce::String starOn = juce::CharPointer_UTF8 ("\xe2\x98\x85"), starOff = juce::CharPointer_UTF8 ("\xe2\x98\x86");
const juce::String allRow = "<All>", uncategorised = "(Uncategorized)";
} // namespace

// Has to stay below starOn: objects at this level are initialised in the order they are defined in
// the file, and this one is built from that string.
const juce::String PresetBrowser::favouritesRow = starOn + " Favorites";

PresetBrowser::HoverListBox::HoverListBox()
{
    // Passing true also delivers the mouse events of nested children, and the rows, which cover
    // the list, are such children.
    addMouseListener (&tracker, true);
}

PresetBrowser::HoverListBox::~HoverListBox()
{
    removeMouseListener (&tracker);
}

// Stores the row and x under the pointer, or -1 for both when it is outside the list or below the
// last row. A change of x alone also repaints, because the star lights up just in the right-hand
// part of a row.
void PresetBrowser::HoverListBox::pointerAt (juce::Point<int> p)
{
    int row = -1, x = -1;
    if (getLocalBounds().contains (p))
    {
        row = getRowContainingPosition (p.x, p.y);
        x = row >= 0 ? p.x : -1;
    }
    if (row != hoverRow || x != hoverX)
    {
        hoverRow = row;
        hoverX = x;
        repaint();
    }
}

void PresetBrowser::HoverListBox::Tracker::track (const juce::MouseEvent& e)
{
    // Events arrive in the coordinates of the child they hit, so they are converted to the list's
    // own first.
    owner.pointerAt (e.getEventRelativeTo (&owner).getPosition());
}

PresetBrowser::PresetBrowser (const InternalEffectPresetManager& m, const juce::StringArray& f)
    : manager (m), favourites (f)
{
    for (auto* label : {&categoriesLabel, &presetsLabel})
    {
        label->setFont (juce::Font (11.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff818181));
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }
    SelectorComponentBase::styleSearchBox (searchField, "Search presets...");
    searchField.onTextChange = [this]
    {
        // The search text is kept trimmed and in lower case, as matchesSearch compares it with
        // lower-case names. Typing a trailing space therefore changes nothing and skips the
        // filter.
        const auto text = searchField.getText().trim().toLowerCase();
        if (text == searchText)
            return;
        searchText = text;
        applyFilter();
        repaint();
    };
    searchField.onReturnKey = [this]
    {
        // Return picks the top preset of the filtered list and does nothing when the list is
        // empty.
        if (!visible.empty() && onPresetChosen)
            onPresetChosen (juce::File (visible.front().file));
    };
    addAndMakeVisible (searchField);
    for (auto* list : {&categoryList, &presetList})
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff101010));
        list->setRowHeight (20);
        addAndMakeVisible (*list);
    }
    categoryList.setModel (this);
    presetList.setModel (&presetModel);
    setSize (360, 328);
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // The lists point to this object and to presetModel, so both are detached before the members
    // are destroyed.
    categoryList.setModel (nullptr);
    presetList.setModel (nullptr);
}

void PresetBrowser::setFavourites (const juce::StringArray& newFavourites)
{
    if (favourites == newFavourites)
        return;
    favourites = newFavourites;
    rebuildCategories();
    applyFilter();
    repaint();
}

void PresetBrowser::refresh()
{
    all = listInternalEffectPresetFiles (manager);
    rebuildCategories();
}

// Derives the category rows from all: "<All>" first, the favourites row second if any preset is
// starred, then each category once in listed order. The selected row is found again by its text,
// since the favourites row shifts the ones below it; if it has gone, "<All>" is selected.
void PresetBrowser::rebuildCategories()
{
    const auto selected = categoryList.getSelectedRow();
    const auto remembered = selected >= 0 && selected < categories.size() ? categories[selected] : juce::String();
    categories.clearQuick();
    categories.add (allRow);
    for (const auto& e : all)
        categories.addIfNotAlreadyThere (e.category.isEmpty() ? uncategorised : e.category);
    if (std::any_of (all.begin(), all.end(), [this] (const Entry& e) { return isFavourite (e); }))
        categories.insert (1, favouritesRow);
    // The list has to know the new number of rows before one of them can be selected.
    categoryList.updateContent();
    const auto keep = categories.indexOf (remembered);
    filtering = true; // one pass below, not one per selection change
    categoryList.selectRow (keep >= 0 ? keep : 0);
    filtering = false;
    applyFilter();
}

bool PresetBrowser::matchesSearch (const Entry& e) const
{
    return searchText.isEmpty() || e.name.toLowerCase().contains (searchText)
           || e.category.toLowerCase().contains (searchText);
}

// A category row includes its subfolders: "Bass" matches "Bass" and "Bass/Deep", but not
// "Bassline", because the slash is part of the prefix. An empty row, meaning no selection, matches
// everything.
bool PresetBrowser::matchesRow (const Entry& e, const juce::String& row) const
{
    if (row == favouritesRow)
        return isFavourite (e);
    if (row.isEmpty() || row == allRow)
        return true;
    const auto category = e.category.isEmpty() ? uncategorised : e.category;
    return category == row || category.startsWith (row + "/");
}

bool PresetBrowser::isCategoryAvailable (int row) const
{
    return row >= 0 && row < (int)available.size() && available[(size_t)row];
}

// Works out which category rows have a hit for the search, then fills visible from the selected
// row. Rows without a hit stay in the list and are painted muted.
void PresetBrowser::applyFilter()
{
    if (filtering)
        return;
    // selectRow below calls selectedRowsChanged, which comes back here; the guard ends that inner
    // call at once and is released on return.
    const juce::ScopedValueSetter<bool> guard (filtering, true);
    available.assign ((size_t)categories.size(), false);
    for (int r = 0; r < categories.size(); ++r)
        for (const auto& e : all)
            if (matchesSearch (e) && matchesRow (e, categories[r]))
            {
                available[(size_t)r] = true;
                break;
            }
    auto selected = categoryList.getSelectedRow();
    // If the search has hits, but none in the selected category, the selection moves to "<All>" so
    // that they are seen. With no hits anywhere it stays where it is.
    if (searchText.isNotEmpty() && !isCategoryAvailable (selected) && isCategoryAvailable (0))
    {
        categoryList.selectRow (0);
        selected = 0;
    }
    const auto row = selected >= 0 && selected < categories.size() ? categories[selected] : juce::String();
    visible.clear();
    for (const auto& e : all)
        if (matchesSearch (e) && matchesRow (e, row))
            visible.push_back (e);
    presetList.updateContent();
    // Other presets may now lie under the pointer, so the hover is forgotten until the mouse moves
    // again.
    presetList.hoverRow = presetList.hoverX = -1;
    categoryList.repaint();
    presetList.repaint();
}

int PresetBrowser::getNumRows()
{
    return categories.size();
}

void PresetBrowser::selectedRowsChanged (int)
{
    applyFilter();
}

void PresetBrowser::paintRowGround (juce::Graphics& g, int row, int width, int height, bool selected,
                                    bool hovered) const
{
    if (selected)
        g.fillAll (ThemePalette::instance().accent.primary.withAlpha (0.72f));
    else
    {
        if (row % 2 == 0)
            g.fillAll (juce::Colour (0xff191919));
        if (hovered)
            g.fillAll (juce::Colours::white.withAlpha (0.07f));
    }
    juce::ignoreUnused (width, height);
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= categories.size())
        return;
    paintRowGround (g, row, width, height, selected, categoryList.hoverRow == row);
    const auto colour = selected ? juce::Colours::white
                        : searchText.isNotEmpty() && !isCategoryAvailable (row) ? ThemePalette::instance().text.muted
                                                                                 : juce::Colour (0xffd7d7d7);
    g.setColour (colour);
    g.setFont (juce::Font (12.0f));
    g.drawText (categories[row], 6, 0, width - 12, height, juce::Justification::centredLeft, true);
}

// Draws the name and, for favourites or the hovered row, the star. At a width of 200 the name ends
// at 178, where the star's click area of 22 begins.
void PresetBrowser::paintPresetRow (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int)visible.size())
        return;
    const auto& e = visible[(size_t)row];
    const bool hovered = presetList.hoverRow == row;
    paintRowGround (g, row, width, height, selected, hovered);
    g.setColour (selected ? juce::Colours::white : juce::Colour (0xffd7d7d7));
    g.setFont (juce::Font (12.0f));
    g.drawText (e.name, 6, 0, juce::jmax (width - 28, 0), height, juce::Justification::centredLeft, true);
    const bool favourite = isFavourite (e);
    if (!favourite && !hovered)
        return;
    const bool inStar = hovered && presetList.hoverX >= width - starArea;
    if (inStar)
    {
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.fillRoundedRectangle ((float)(width - 21), 1.0f, 14.0f, (float)(height - 2), 3.0f);
    }
    const auto& palette = ThemePalette::instance();
    g.setColour (selected ? juce::Colours::white : favourite || inStar ? palette.accent.primary : palette.text.muted);
    g.setFont (juce::Font (14.0f));
    g.drawText (favourite ? starOn : starOff, width - 22, 0, 16, height, juce::Justification::centred, false);
}

// A click on the star area toggles the favourite, and elsewhere it chooses the preset. A double
// click on the star area does nothing here, so it cannot toggle once more.
void PresetBrowser::clickPreset (int row, int x, bool rightClick, bool doubleClick)
{
    if (row < 0 || row >= (int)visible.size())
        return;
    // Copied out of visible, because the callbacks below can lead to a refill of that vector.
    const juce::File file (visible[(size_t)row].file);
    const bool inStar = x >= presetList.getVisibleRowWidth() - starArea;
    if (rightClick)
    {
        const juce::Component::SafePointer<PresetBrowser> self (this);
        // The menu answers later, when the list may have changed, so the handler gets the file and
        // not the row.
        presetMenu (row).showMenuAsync (juce::PopupMenu::Options(),
                                        [self, file] (int result)
                                        {
                                            if (self != nullptr)
                                                self->handleMenuResult (file, result);
                                        });
        return;
    }
    if (inStar && !doubleClick)
    {
        if (onToggleFavourite)
            onToggleFavourite (file);
        rebuildCategories();
        return;
    }
    if (!inStar && onPresetChosen)
        onPresetChosen (file);
}

// The ids are those handleMenuResult tests: 1 deletes, 2 toggles the star. Factory presets get no
// "Delete" item.
juce::PopupMenu PresetBrowser::presetMenu (int row) const
{
    juce::PopupMenu menu;
    if (row < 0 || row >= (int)visible.size())
        return menu;
    const auto& e = visible[(size_t)row];
    menu.addItem (2, isFavourite (e) ? "Unstar" : "Star");
    if (!Virodad::isFactoryPresetCategory (e.category) && onDeletePreset)
        menu.addItem (1, "Delete");
    return menu;
}

// A result of 0, from a menu closed without a choice, does nothing. Deleting changes the files, so
// they are read again; a star changes just the grouping.
void PresetBrowser::handleMenuResult (const juce::File& file, int result)
{
    if (result == 1 && onDeletePreset)
    {
        onDeletePreset (file);
        refresh();
    }
    else if (result == 2)
    {
        if (onToggleFavourite)
            onToggleFavourite (file);
        rebuildCategories();
    }
}

int PresetBrowser::PresetListModel::getNumRows()
{
    return browser != nullptr ? (int)browser->visible.size() : 0;
}

void PresetBrowser::PresetListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (browser != nullptr)
        browser->paintPresetRow (row, g, width, height, selected);
}

void PresetBrowser::PresetListModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (browser != nullptr)
        browser->clickPreset (row, e.x, e.mods.isPopupMenu());
}

void PresetBrowser::PresetListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (browser != nullptr && !e.mods.isPopupMenu())
        browser->clickPreset (row, e.x, false, true);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101010));
}

// Drawn over the children because the preset list would cover it otherwise. A list that is empty
// without a search gets no message.
void PresetBrowser::paintOverChildren (juce::Graphics& g)
{
    if (!visible.empty() || searchText.isEmpty())
        return;
    g.setColour (ThemePalette::instance().text.muted);
    g.setFont (juce::Font (12.0f));
    g.drawFittedText ("No presets match the search", presetList.getBounds().reduced (8), juce::Justification::centred, 3);
}

void PresetBrowser::resized()
{
    auto area = getLocalBounds().reduced (margin);
    searchField.setBounds (area.removeFromTop (searchHeight));
    area.removeFromTop (6);
    auto labels = area.removeFromTop (labelRowHeight);
    // The categories get 35 percent of the width. At the initial 360 by 328 that is 121 of the 348
    // inside the margins, which leaves 221 for the presets after the gap of 6.
    const auto left = (int)((float)area.getWidth() * 0.35f);
    categoriesLabel.setBounds (labels.removeFromLeft (left));
    labels.removeFromLeft (6);
    presetsLabel.setBounds (labels);
    area.removeFromTop (2);
    categoryList.setBounds (area.removeFromLeft (left));
    area.removeFromLeft (6);
    presetList.setBounds (area);
}

// Puts the keyboard focus in the search field once the browser is open. At the moment it gets a
// parent it may not be on screen yet, and a component that is not showing cannot take the focus,
// so the request is posted and checked again.
void PresetBrowser::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
        return;
    const juce::Component::SafePointer<PresetBrowser> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr && self->isShowing())
                self->searchField.grabKeyboardFocus();
        });
}
