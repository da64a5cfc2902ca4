// The header bar's two toolbar groups, their enabled states and the track-type filter.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"
#include "theme/ResourceImages.h"
#include "widgets/CommandShortcuts.h"
#include "theme/ThemePalette.h"

namespace Arr = Virodad::Arrangement;

namespace
{
// The same picture in all three states, brighter under the mouse; no overlays.
// Scaled once to the 24 px button at the display's scale: drawing the 48 px
// icons down on every paint doubled the cost of a full arrangement frame.
void setButtonImage (juce::ImageButton& button, const juce::Image& image, float normal, float over)
{
    // An icon that could not be loaded leaves the button with the images it had.
    if (! image.isValid())
        return;
    // Takes the main display's scale, but at least 1. At 1.5 the side is 36 px and a 48 px icon is
    // scaled down to it; at 2 the side is 48 px and the icon is used as it is.
    double scale = 1.0;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = std::max (1.0, display->scale);
    const int side = (int) std::ceil (24.0 * scale);
    const auto sized = image.getWidth() > side ? image.rescaled (side, side * image.getHeight() / image.getWidth(),
                                                                 juce::Graphics::highResamplingQuality)
                                               : image;
    // The button keeps its size and fits the picture into itself with its proportions, so the
    // larger pixel size does not enlarge it.
    button.setImages (false, true, true, sized, normal, {}, sized, over, {}, sized, 1.0f, {});
}

// The position is the track type: the filter menu, visibleTrackTypes and the filter mask count in
// this order.
const char* const filterTypeNames[]{"Instrument", "Audio", "Drums", "Bus"};
} // namespace

// Sets up both groups once: pictures, tooltips, clicks and the parent header bar. Positions come
// later from layoutToolbar, and the enabled states from refreshToolbarState.
void TracksArrangementPanel::buildToolbar()
{
    const auto& theme = ThemePalette::instance();
    addTrackButton.setComponentID ("AddTrackButton");
    addTrackButton.setColour (juce::TextButton::buttonColourId, theme.app.trackButtons.addBg);
    addTrackButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    addTrackButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    Virodad::setCommandIdProperty (addTrackButton, "arrangement.addTrack");
    addTrackButton.setTooltip (TRANS ("Add track..."));
    addTrackButton.onClick = [this]
    {
        if (onIntent)
            send (Arr::ShowAddTrackDialogIntent{});
    };

    // A row holds a reference to the panel's button and its click function. The function is copied
    // into onClick, so the tables may end with this method.
    struct ImageTool
    {
        juce::ImageButton& button;
        const char* icon;
        const char* tooltip;
        std::function<void()> click;
    };
    // The instrument button has two ways to work: with a receiver for intents it asks for the
    // selection popup, without one it adds a track of type 0 directly.
    const ImageTool left[]{
        {addInstrumentTrackButton, "pianoroll.png", "Add instrument track",
         [this]
         {
             if (onIntent)
                 send (Arr::ShowInstrumentSelectionPopupIntent{});
             else
                 addTrack (0);
         }},
        {addAudioTrackButton, "sample.png", "Add audio track", [this] { addTrack (1); }},
        {addDrumsTrackButton, "beats.png", "Add drums track", [this] { addTrack (2); }},
        {addBusTrackButton, "bus.png", "Add bus track", [this] { addTrack (3); }},
        {deleteTrackButton, "delete.png", "Delete selected track", [this] { removeSelectedTracks(); }},
    };
    headerBar->addAndMakeVisible (addTrackButton);
    for (const auto& tool : left)
    {
        setButtonImage (tool.button, Virodad::loadResourceImage (tool.icon), 0.7f, 0.9f);
        tool.button.setTooltip (TRANS (tool.tooltip));
        tool.button.onClick = tool.click;
        headerBar->addAndMakeVisible (tool.button);
    }
    // The icon is kept as a member because the button's brightness follows the filter, and each
    // change builds its images from it again.
    filterIcon = Virodad::loadResourceImage ("filter.png");
    filterButton.onClick = [this] { showTrackFilterMenu(); };
    headerBar->addAndMakeVisible (filterButton);

    addClipButton.setColour (juce::TextButton::buttonColourId, theme.app.trackButtons.contentBg);
    addClipButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    addClipButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addClipButton.setTooltip (TRANS ("Add a clip to this track."));
    addClipButton.onClick = [this]
    {
        // selectedTrack is read when the button is clicked, not when it is built, so the clip goes
        // to the track that is current by then.
        if (onIntent)
            send (Arr::AddClipAtLoopOrPlayheadIntent{selectedTrack});
    };
    // Starts disabled, like the clip tools below, until refreshToolbarState finds a track or a
    // clip to work on.
    addClipButton.setEnabled (false);
    headerBar->addAndMakeVisible (addClipButton);
    const ImageTool right[]{
        {cutClipsButton, "cut.png", "Cut selected clips", [this] { send (Arr::CutClipsIntent{}); }},
        {copyClipsButton, "copy.png", "Copy selected clips", [this] { send (Arr::CopyClipsIntent{}); }},
        {pasteClipsButton, "paste.png", "Paste clips onto selected track",
         [this] { send (Arr::PasteClipsAtPlayheadIntent{selectedTrack}); }},
        {pasteAliasClipsButton, "paste_alias.png", "Paste clips as alias onto selected track",
         [this] { send (Arr::PasteClipsAtPlayheadAsAliasIntent{selectedTrack}); }},
        {deleteClipsButton, "delete.png", "Delete selected clips", [this] { deleteSelectedClips(); }},
    };
    for (const auto& tool : right)
    {
        setButtonImage (tool.button, Virodad::loadResourceImage (tool.icon), 0.7f, 0.9f);
        tool.button.setTooltip (TRANS (tool.tooltip));
        tool.button.onClick = tool.click;
        tool.button.setEnabled (false);
        headerBar->addAndMakeVisible (tool.button);
    }
}

// Gives access by position, in the order of the table. An index out of range is clamped: -1 gives
// the add button. toolbarButtonCount must match the table's length, since it sets the upper limit.
juce::Button& TracksArrangementPanel::getToolbarButton (int index)
{
    juce::Button* const all[]{&addTrackButton,     &addInstrumentTrackButton, &addAudioTrackButton, &addDrumsTrackButton,
                              &addBusTrackButton,  &deleteTrackButton,        &filterButton,        &addClipButton,
                              &cutClipsButton,     &copyClipsButton,          &pasteClipsButton,    &pasteAliasClipsButton,
                              &deleteClipsButton};
    return *all[juce::jlimit (0, (int) toolbarButtonCount - 1, index)];
}

void TracksArrangementPanel::layoutToolbar (juce::Rectangle<int> header)
{
    const int centreY = header.getCentreY();
    // Each button is shown while the group's remaining width still holds it;
    // the first that does not fit and all after it are hidden.
    const auto place = [centreY] (juce::Button& b, int& x, int limit, int width, int gap, bool& fits)
    {
        // Once fits is false it stays false for the rest of the group. With x 100, limit 150,
        // width 24 and gap 2, the first button ends at 124 and the second exactly at 150; the
        // third is hidden.
        fits = fits && x + width <= limit;
        b.setVisible (fits);
        if (! fits)
        {
            b.setBounds ({});
            return;
        }
        b.setBounds (x, centreY - 12, width, 24);
        x += width + gap;
    };

    // Left group: from 8 px past the view tab up to the info column width.
    const int groupStart = headerBar->tabAreaRight() + 8, groupEnd = infoColumnWidth;
    juce::Button* const leftTools[]{&addInstrumentTrackButton, &addAudioTrackButton, &addDrumsTrackButton,
                                    &addBusTrackButton, &deleteTrackButton, &filterButton};
    // The group keeps 4 px free at each side, so a strip of 8 px or less has no room for a button
    // and everything is hidden.
    if (groupEnd - groupStart <= 8)
    {
        addTrackButton.setVisible (false);
        for (auto* b : leftTools)
            b->setVisible (false);
    }
    else
    {
        int x = groupStart + 4;
        const int limit = groupEnd - 4;
        bool plusFits = true;
        place (addTrackButton, x, limit, 26, 4, plusFits);
        bool fits = true;
        for (auto* b : leftTools)
            place (*b, x, limit, 24, 2, fits);
    }

    // Right group: the toolbar area past the column; the snap box at its right end.
    const int areaLeft = infoColumnWidth + 15, areaRight = header.getRight() - 10;
    // Without the snap box the clip tools may use the area up to its right end.
    int snapLeft = areaRight;
    // From 310 px on, the snap box takes 128 px and leaves at least 182. The clip tools need 42 +
    // 2 for the first and 5 x 24 + 4 x 2 for the others, 172 in all, so they all fit beside it.
    if (areaRight - areaLeft >= 310)
    {
        const int snapWidth = std::min (areaRight - areaLeft, 128);
        snapLeft = areaRight - snapWidth;
        // The label takes the first 40 px of the box and the combo box the other 88. With the area
        // ending at 1000 they start at 872 and 912.
        snapLabel.setBounds (snapLeft, centreY - 12, std::min (snapWidth, 40), 24);
        snapComboBox.setBounds (snapLeft + 40, centreY - 12, snapWidth - 40, 24);
    }
    snapLabel.setVisible (areaRight - areaLeft >= 310);
    snapComboBox.setVisible (areaRight - areaLeft >= 310);
    int x = areaLeft;
    bool fits = true;
    place (addClipButton, x, snapLeft, 42, 2, fits);
    for (auto* b : {&cutClipsButton, &copyClipsButton, &pasteClipsButton, &pasteAliasClipsButton, &deleteClipsButton})
        place (*b, x, snapLeft, 24, 2, fits);
}

// Works out the enabled states afresh from the headers, the lanes' clips and the clipboard. It has
// to run after a change to any of them; the selection methods call it once their flags are set.
void TracksArrangementPanel::refreshToolbarState()
{
    refreshZoomToFitToggle();
    deleteTrackButton.setEnabled (! selectedTrackIndexes().empty());
    bool anyClipSelected = false;
    // Gathers the tracks in the same walk over the clips, so the headers can be updated below
    // without a second one.
    std::set<int> tracksWithSelection;
    forEachLane ([&] (TrackLaneComponent& l)
                 {
                     for (const auto& c : l.getClips())
                         if (c.selected)
                         {
                             anyClipSelected = true;
                             tracksWithSelection.insert (l.trackIndex);
                         }
                 });
    for (auto* b : {&cutClipsButton, &copyClipsButton, &deleteClipsButton})
        b->setEnabled (anyClipSelected);
    // selectedTrack is -1 while the master row is selected, which disables adding and pasting.
    // Cut, copy and delete depend on selected clips alone.
    const bool haveTrack = selectedTrack >= 0 && selectedTrack < rows.trackCount();
    // hasClipInClipboard is a callback that may be unset; testing it first keeps an empty one from
    // being called.
    const bool canPaste = haveTrack && hasClipInClipboard && hasClipInClipboard();
    addClipButton.setEnabled (haveTrack);
    pasteClipsButton.setEnabled (canPaste);
    pasteAliasClipsButton.setEnabled (canPaste);
    // A header offers clip automation while its lane has a selected clip.
    for (size_t i = 0; i < headers.size(); ++i)
        headers[i]->hasSelectedClip = tracksWithSelection.count ((int)i) != 0;
}

void TracksArrangementPanel::setFilterButtonImages()
{
    // Until the filter is first used the button looks like its neighbours.
    filterButton.setTooltip (TRANS ("Filter visible track types"));
    setButtonImage (filterButton, filterIcon, 0.7f, 0.9f);
}

void TracksArrangementPanel::updateFilterButton()
{
    filterButton.setTooltip (TRANS ("Filter visible track types"));
    // Brighter while a type is filtered out, so the filter is seen.
    const bool filtered = visibleTrackTypes.size() < 4;
    setButtonImage (filterButton, filterIcon, filtered ? 0.95f : 0.7f, 1.0f);
}

// Ids are the type plus 1, because JUCE returns 0 for a dismissed menu. A tick marks a type that
// is shown.
juce::PopupMenu TracksArrangementPanel::makeTrackFilterMenu() const
{
    juce::PopupMenu menu;
    for (int type = 0; type < 4; ++type)
        menu.addItem (type + 1, TRANS (filterTypeNames[type]), true, visibleTrackTypes.count (type) != 0);
    return menu;
}

void TracksArrangementPanel::showTrackFilterMenu()
{
    // The panel may be gone by the time the menu answers, so it is reached through a SafePointer.
    juce::Component::SafePointer<TracksArrangementPanel> safe (this);
    makeTrackFilterMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&filterButton),
                                         [safe] (int result)
                                         {
                                             if (safe != nullptr && result >= 1 && result <= 4)
                                                 safe->toggleTrackTypeFilter (result - 1);
                                         });
}

// Shows or hides one track type, then updates the button, the mask and the rows. Refusing to hide
// the last type means a toggle cannot leave the set empty.
void TracksArrangementPanel::toggleTrackTypeFilter (int type)
{
    if (type < 0 || type > 3)
        return;
    if (visibleTrackTypes.count (type) != 0)
    {
        if (visibleTrackTypes.size() == 1)
            return; // the last shown type stays
        visibleTrackTypes.erase (type);
    }
    else
        visibleTrackTypes.insert (type);
    updateFilterButton();
    // One bit for each shown type. With drums, type 2, hidden, types 0, 1 and 3 remain and the
    // mask is 1 + 2 + 8 = 11.
    int mask = 0;
    for (int t : visibleTrackTypes)
        mask |= 1 << t;
    send (Arr::SetTrackTypeFilterIntent{mask});
    // The rows get the new mask before the filter is applied, so the two do not work with
    // different filters.
    rows.kindFilter = mask;
    applyTrackFilter (true);
}

void TracksArrangementPanel::lookAndFeelChanged()
{
    // A theme switch reaches the panel this way; the snap label keeps no colour of its own.
    snapLabel.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
}
