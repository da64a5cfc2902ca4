/*
 * Runs the browser: a tree of rows rebuilt from the current mode, lists, folders, search text and
 * starred filter, with preview panels stacked below it. Setters store their data and then ask for
 * a rebuild, which a suspension can hold back, or refresh a single Project folder in place.
 * Because a rebuild deletes the tree's items, open folders and the hovered row are remembered by
 * unique name and found again afterwards. Mouse events reach the panel through a listener on the
 * tree, and a click becomes an activation that shows a preview and may start playback through
 * callbacks.
 */
#include "browser/BrowserPanel.h"

#include "browser/FileManagerReveal.h"
#include "platform/DesktopOpen.h"
#include "Common/BrowserClock.h"

#include "browser/BrowserTreeItems.h"
#include "theme/ResourceImages.h"
#include "browser/TutorialTreeItems.h"
#include "theme/ThemePalette.h"
#include "widgets/SelectorComponentBase.h"
#include "widgets/StarIcon.h"
#include "widgets/ThemedButtons.h"

#include <algorithm>
#include <functional>

using namespace Virodad::Browser;

namespace
{
// The starred-only toggle drawn as the browser's star glyph.
struct StarToggleLookAndFeel : Virodad::ThemedControls::InstrumentButtonLF
{
    // One look shared by all panels. It outlives each button, and the panel's destructor takes it
    // off the button again.
    static StarToggleLookAndFeel& instance()
    {
        static StarToggleLookAndFeel look;
        return look;
    }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
    {
        // A 30 by 26 button gives 26 - 4 = 22, capped to a star of 20. Very small buttons still
        // get 6, so the star never shrinks to nothing.
        auto side = juce::jmin (button.getWidth(), button.getHeight()) - 4;
        side = juce::jmin (side, 20);
        if (side < 7)
            side = 6;
        const auto on = button.getToggleState();
        const auto id = on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
        // A colour set on the button itself wins; otherwise white stands for on and the theme's
        // button text for off.
        auto colour = button.isColourSpecified (id) ? button.findColour (id)
                                                    : (on ? juce::Colours::white : ThemePalette::instance().button.text);
        if (!button.isEnabled())
            colour = colour.withMultipliedAlpha (0.45f);
        g.setColour (colour);
        Virodad::drawStarIcon (g, button.getLocalBounds().withSizeKeepingCentre (side, side), true);
    }
};

juce::String idOf (juce::TreeViewItem* item) { return item != nullptr ? item->getUniqueName() : juce::String(); }

// Stops at a closed item, so a folder left open inside a closed one is not remembered. The
// starting item is included, which makes the set non-empty for any open root; rebuildTree depends
// on that.
void collectOpenIds (juce::TreeViewItem* item, std::set<juce::String>& out)
{
    if (item == nullptr || !item->isOpen())
        return;
    out.insert (item->getUniqueName());
    for (int i = 0; i < item->getNumSubItems(); ++i)
        collectOpenIds (item->getSubItem (i), out);
}

// Opens a child before looking inside it, because an item may create its rows only when it is
// opened. Names that no longer exist are simply not met.
void openIds (juce::TreeViewItem* item, const std::set<juce::String>& ids)
{
    for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
    {
        auto* child = item->getSubItem (i);
        if (ids.count (child->getUniqueName()) > 0)
        {
            child->setOpen (true);
            openIds (child, ids);
        }
    }
}

// Searches by name instead of keeping an item pointer, which a rebuild would leave dangling. The
// walk goes on after a match, so rows sharing a name are all repainted.
void repaintItemsWithId (juce::TreeViewItem* item, const juce::String& id)
{
    if (item == nullptr)
        return;
    if (item->getUniqueName() == id)
        item->repaintItem();
    for (int i = 0; i < item->getNumSubItems(); ++i)
        repaintItemsWithId (item->getSubItem (i), id);
}

// Depth first with the parent before its children, ignoring case; the first match wins. Only rows
// that exist at the moment are searched.
juce::TreeViewItem* findByIdContaining (juce::TreeViewItem* item, const juce::String& text)
{
    if (item == nullptr)
        return nullptr;
    if (item->getUniqueName().containsIgnoreCase (text))
        return item;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findByIdContaining (item->getSubItem (i), text))
            return found;
    return nullptr;
}

// "packs/drums\kicks" gives "kicks"; an id without a separator comes back whole.
juce::String lastIdPart (const juce::String& id)
{
    const auto cut = juce::jmax (id.lastIndexOfChar ('/'), id.lastIndexOfChar ('\\'));
    return cut >= 0 ? id.substring (cut + 1) : id;
}
} // namespace

// Forwards the tree's mouse events (its rows included) to the panel.
class BrowserPanel::TreeHoverListener : public juce::MouseListener
{
public:
    // The panel owns this listener and must take it off the tree before either goes away.
    explicit TreeHoverListener (BrowserPanel& p) : panel (p) {}
    void mouseMove (const juce::MouseEvent& e) override { panel.treeMouseMove (e); }
    void mouseExit (const juce::MouseEvent&) override { panel.setHoveredItem (nullptr); }
    void mouseDown (const juce::MouseEvent& e) override { panel.treeMouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { panel.treeMouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { panel.treeMouseUp (e); }

private:
    BrowserPanel& panel;
};

namespace
{
// The sample panel's play and stop images, drawn in the browser's text colour.
juce::Image transportGlyph (bool stop)
{
    // The image starts transparent, and the theme colour is fixed into it at the moment of
    // drawing.
    juce::Image image (juce::Image::ARGB, 36, 36, true);
    juce::Graphics g (image);
    g.setColour (ThemePalette::instance().browser.text);
    if (stop)
        g.fillRoundedRectangle (9.0f, 9.0f, 18.0f, 18.0f, 2.0f);
    else
    {
        juce::Path triangle;
        triangle.addTriangle (10.0f, 7.0f, 10.0f, 29.0f, 29.0f, 18.0f);
        g.fillPath (triangle);
    }
    return image;
}
} // namespace

// The three Project models exist from the start and are shared with the tree items, so later
// setters can change their contents without replacing the objects. The tree is built as the last
// step, when colours, callbacks and the hover listener are in place.
BrowserPanel::BrowserPanel()
    : projectClips (std::make_shared<ProjectClipsModel>()),
      projectSamples (std::make_shared<ProjectSamplesModel>()),
      undoHistory (std::make_shared<UndoHistoryModel>()),
      cloudImageDecoder (std::make_unique<Virodad::Browser::CloudFolderImageDecoder>())
{
    const auto background = ThemePalette::instance().browser.background;
    tabs.addTab (juce::translate ("Library"), background, -1);
    tabs.addTab (juce::translate ("Project"), background, -1);
    tabs.setCurrentTabIndex (0, false);
    tabs.addChangeListener (this);
    addAndMakeVisible (tabs);

    if (const auto image = Virodad::loadResourceImage ("refresh.png"); image.isValid())
        refreshButton.setImages (true, true, true, image, 0.65f, {}, image, 0.85f, {}, image, 1.0f, {});
    refreshButton.setTooltip (juce::translate ("Refresh browser"));
    refreshButton.onClick = [this]
    {
        // Cloud fetches its list again. Elsewhere the shell's handler takes over completely when
        // set; a plain rebuild is only the fallback.
        if (mode == Cloud)
            requestCloudSamplesRefresh();
        else if (onRefreshRequested)
            onRefreshRequested();
        else
            requestRebuild();
    };
    addAndMakeVisible (refreshButton);

    Virodad::ThemedControls::setupInstrumentToggle (starToggle, juce::String::fromUTF8 ("\xe2\x98\x85"));
    starToggle.setClickingTogglesState (true);
    starToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    starToggle.setLookAndFeel (&StarToggleLookAndFeel::instance());
    starToggle.setTooltip (juce::translate ("Show only starred items"));
    starToggle.setToggleState (false, juce::dontSendNotification);
    starToggle.onClick = [this]
    {
        // The button has already flipped its state when onClick runs, so this reads the new value.
        starredOnly = starToggle.getToggleState();
        rebuildTree();
    };
    addAndMakeVisible (starToggle);

    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (false);
    tree.setOpenCloseButtonsVisible (false);
    tree.setIndentSize (12);
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    tree.getViewport()->setScrollBarThickness (10);
    hoverListener = std::make_unique<TreeHoverListener> (*this);
    // The true asks for events from nested components as well, since the rows are drawn inside the
    // tree's viewport.
    tree.addMouseListener (hoverListener.get(), true);
    addAndMakeVisible (tree);

    // Added hidden; each show method makes its own panel visible.
    for (auto* preview : std::initializer_list<juce::Component*>{&samplePreview, &trackPresetPreview, &midiPreview,
                                                                 &effectPreview, &instrumentPreview})
        addChildComponent (preview);
    samplePreview.setButtonImages (transportGlyph (false), transportGlyph (true));
    midiPreview.setButtonImages (transportGlyph (false), transportGlyph (true));
    trackPresetPreview.setButtonImages (transportGlyph (false), transportGlyph (true));
    const auto loopImage = Virodad::loadResourceImage ("loop.png");
    samplePreview.setLoopImage (loopImage);
    midiPreview.setLoopImage (loopImage);
    // Both loop buttons go through setPreviewLooping, so switching one also switches the other.
    samplePreview.onLoopToggled = [this] (bool on) { setPreviewLooping (on, true); };
    midiPreview.onLoopToggled = [this] (bool on) { setPreviewLooping (on, true); };

    SelectorComponentBase::styleSearchBox (searchBox, juce::translate ("Search..."));
    searchBox.onTextChange = [this] { scheduleSearchRebuild(); };
    searchBox.onEscapeKey = [this] { clearSearchNow(); };
    addAndMakeVisible (searchBox);

    openInFileManager = [] (const juce::File& file) { Virodad::FileManagerReveal::show (file); };
    openWebLink = [] (const juce::String& url) { Virodad::Platform::openWithDesktop (url); };

    rebuildTree();
}

BrowserPanel::~BrowserPanel()
{
    // The tree does not own its root item, so it is detached before the member holding the root is
    // destroyed.
    tree.setRootItem (nullptr);
    // The tree keeps only a raw pointer to the listener.
    tree.removeMouseListener (hoverListener.get());
    starToggle.setLookAndFeel (nullptr);
    retireCloudImageClients();
    if (cloudClient != nullptr)
        CloudSamplesClient::retire (std::move (cloudClient));
}

void BrowserPanel::lookAndFeelChanged()
{
    SelectorComponentBase::styleSearchBox (searchBox, juce::translate ("Search..."));
}

void BrowserPanel::paint (juce::Graphics& g) { g.fillAll (ThemePalette::instance().browser.background); }

void BrowserPanel::resized()
{
    auto area = getLocalBounds();
    // The header is cut from the right: 8 spare, 30 for the star, 4 spare, 26 for refresh. In a
    // 300 wide panel the tabs get the remaining 232.
    auto header = area.removeFromTop (juce::jmin (30, getHeight()));
    header.removeFromRight (8);
    starToggle.setBounds (header.removeFromRight (30).withSizeKeepingCentre (30, juce::jmin (26, header.getHeight())));
    header.removeFromRight (4);
    refreshButton.setBounds (header.removeFromRight (26).withSizeKeepingCentre (20, 20));
    tabs.setBounds (header);

    auto body = area;
    body.removeFromBottom (6);
    // Eight pixels are kept free on each side; a panel of 16 or less gets width 0 rather than a
    // negative one.
    body = body.withTrimmedLeft (8).withWidth (getWidth() > 16 ? getWidth() - 16 : 0);
    // The Project tab has no search box, and the tree takes over its 30 pixels. This is why
    // setMode ends with a call to resized.
    searchBox.setVisible (mode != Project);
    if (mode != Project)
    {
        body.removeFromTop (4);
        searchBox.setBounds (body.removeFromTop (24));
        body.removeFromTop (2);
    }
    // Stacked from the bottom, each at most its own height of what is left.
    const std::pair<juce::Component*, int> previews[] = {{&samplePreview, samplePreview.getPreferredHeight()},
                                                         {&trackPresetPreview, trackPresetPreview.getPreferredHeight()},
                                                         {&midiPreview, midiPreview.getPreferredHeight()},
                                                         {&instrumentPreview, instrumentPreview.getPreferredHeight()},
                                                         {&effectPreview, effectPreview.getPreferredHeight()}};
    for (const auto& [preview, height] : previews)
        if (preview->isVisible())
            preview->setBounds (body.removeFromBottom (juce::jmin (height, body.getHeight())));
    // Changing the tree's size can move its viewport, so the scroll position is read before and
    // put back after.
    const auto scroll = tree.getViewport()->getViewPositionY();
    tree.setBounds (body);
    tree.getViewport()->setViewPosition (0, scroll);
}

void BrowserPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only the two tabs report here; Cloud is entered through setMode.
    setMode (tabs.getCurrentTabIndex() != 0 ? Project : Library);
}

// ---- setters

void BrowserPanel::sortDevices (std::vector<DeviceEntry>& list, const juce::String& prefix)
{
    // Built-in devices, known by the id prefix, come first, then names without regard to case,
    // then ids. A built-in "Zeta" therefore stands before a plug-in called "alpha". The id
    // comparison gives equal names a fixed order, whatever order the list came in.
    std::stable_sort (list.begin(), list.end(),
                      [&prefix] (const DeviceEntry& a, const DeviceEntry& b)
                      {
                          const bool ba = a.id.startsWith (prefix), bb = b.id.startsWith (prefix);
                          if (ba != bb)
                              return ba;
                          if (const auto c = a.name.compareIgnoreCase (b.name); c != 0)
                              return c < 0;
                          return a.id.compareIgnoreCase (b.id) < 0;
                      });
}

void BrowserPanel::setInstruments (std::vector<DeviceEntry> list)
{
    sortDevices (list, "internal-instrument:");
    instruments = std::move (list);
    requestRebuild();
}

void BrowserPanel::setEffects (std::vector<DeviceEntry> list)
{
    sortDevices (list, "internal-effect:");
    effects = std::move (list);
    requestRebuild();
}

void BrowserPanel::setMidiEffects (std::vector<DeviceEntry> list)
{
    sortDevices (list, "internal-midi-effect:");
    midiEffects = std::move (list);
    requestRebuild();
}

void BrowserPanel::setUserSamplesFolder (const juce::File& folder)
{
    userSamplesFolder = folder;
    // Cached listings may belong to the previous folder, so they go before the rebuild reads the
    // new one.
    listingCache.clear();
    requestRebuild();
}

void BrowserPanel::setDrumKitsFolder (const juce::File& folder)
{
    drumKitsFolder = folder;
    listingCache.clear();
    requestRebuild();
}

void BrowserPanel::setNotesFolder (const juce::File& folder)
{
    notesFolder = folder;
    listingCache.clear();
    requestRebuild();
}

void BrowserPanel::setLinkedSampleFolders (std::vector<juce::File> folders)
{
    linkedFolders = std::move (folders);
    listingCache.clear();
    requestRebuild();
}

// The flag, not the folders, records that a choice was made, so listTrackPresets uses the given
// folders even when one of them is an empty File.
void BrowserPanel::setTrackPresetFolders (const juce::File& factory, const juce::File& user)
{
    factoryPresetsFolder = factory;
    userPresetsFolder = user;
    presetFoldersGiven = true;
    requestRebuild();
}

std::vector<Virodad::TrackPresetManager::PresetEntry> BrowserPanel::listTrackPresets() const
{
    using Virodad::TrackPresetManager;
    return presetFoldersGiven ? TrackPresetManager::listPresetsIn (factoryPresetsFolder, userPresetsFolder)
                              : TrackPresetManager::listPresets();
}

void BrowserPanel::setTutorials (juce::StringArray names)
{
    tutorials = std::move (names);
    requestRebuild();
}

void BrowserPanel::setStarredOnly (bool on)
{
    starredOnly = on;
    // Set without a notification, so the button's onClick does not run and rebuild the tree a
    // second time.
    starToggle.setToggleState (on, juce::dontSendNotification);
    requestRebuild();
}

void BrowserPanel::setStarredKeys (std::set<juce::String> keys)
{
    favourites = std::move (keys);
    // The keys change which rows exist only while the starred filter is on. Otherwise a repaint is
    // enough and keeps selection and scroll position.
    if (starredOnly)
        requestRebuild();
    else
        tree.repaint();
}

namespace
{
// Refreshes one top-level folder without rebuilding the tree. An open folder gets
// itemOpennessChanged directly, because setOpen (true) does nothing on an item that is already
// open. A closed one is only repainted.
void refreshChild (juce::TreeViewItem* root, const juce::String& id)
{
    for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
        if (auto* child = root->getSubItem (i); child->getUniqueName() == id)
        {
            if (child->isOpen())
                child->itemOpennessChanged (true);
            child->repaintItem();
        }
}
} // namespace

void BrowserPanel::setProjectClips (std::vector<ProjectClipsModel::Clip> clips)
{
    // Replaces the vector inside the shared model, so items holding the model see the new list. In
    // other modes nothing on screen depends on it, and during a rebuild the tree must not be
    // touched from here.
    projectClips->clips = std::move (clips);
    if (mode == Project && root != nullptr && !rebuilding)
        refreshChild (root.get(), "project-clips-root");
}

void BrowserPanel::setProjectSamples (std::vector<juce::File> samples)
{
    projectSamples->samples = std::move (samples);
    if (mode == Project && root != nullptr && !rebuilding)
        refreshChild (root.get(), "project-samples-root");
}

void BrowserPanel::setUndoHistoryMemoryText (const juce::String& text)
{
    if (undoHistory == nullptr)
        undoHistory = std::make_shared<UndoHistoryModel>();
    // An unchanged figure causes no repaint.
    if (undoHistory->memoryText == text)
        return;
    undoHistory->memoryText = text;
    // Only the folder's row shows the figure: its events (and a selected one) stay.
    if (mode == Project && root != nullptr && !rebuilding)
        for (int i = 0; i < root->getNumSubItems(); ++i)
            if (root->getSubItem (i)->getUniqueName() == "undo-history-root")
                root->getSubItem (i)->repaintItem();
}

void BrowserPanel::setUndoHistoryEvents (std::vector<UndoHistoryEvent> events)
{
    // The current step is the last one neither undone nor the initial state. For initial, A, B and
    // an undone C that is index 2. If A, B and C are all undone, the second loop falls back to the
    // initial state at 0; with no initial state it stays -1.
    int current = -1;
    for (int i = 0; i < (int) events.size(); ++i)
        if (!events[(size_t) i].undone && !events[(size_t) i].initialState)
            current = i;
    for (int i = 0; current < 0 && i < (int) events.size(); ++i)
        if (events[(size_t) i].initialState)
            current = i;
    // The list is moved away only after the loops above have read it.
    undoHistory->events = std::move (events);
    undoHistory->currentIndex = current;
    if (mode == Project && root != nullptr && !rebuilding)
        refreshChild (root.get(), "undo-history-root");
}

void BrowserPanel::setPreviewLooping (bool looping, bool notify)
{
    previewLooping = looping;
    samplePreview.setLooping (looping);
    midiPreview.setLooping (looping);
    // With notify false the shell can set the state without being told about its own change.
    if (notify && onPreviewLoopChanged)
        onPreviewLoopChanged (looping);
}

void BrowserPanel::setAutoPreview (bool samples, bool instrumentsOn, bool midi, bool trackPresets)
{
    // These flags decide only whether activation starts playback. Sample, MIDI, preset and
    // instrument panels open either way.
    autoPreviewSamples = samples;
    autoPreviewInstruments = instrumentsOn;
    autoPreviewMidi = midi;
    autoPreviewTrackPresets = trackPresets;
}

// ---- modes and rebuilds

void BrowserPanel::setMode (int newMode)
{
    // Asking for the current mode or an unknown one changes nothing, so saved views are not
    // overwritten.
    if (newMode == mode || newMode < Library || newMode > Cloud)
        return;
    // The leaving mode's scroll position and open folders are stored under its own number, which
    // must happen before mode changes.
    ViewState saved;
    saved.scrollY = tree.getViewport()->getViewPositionY();
    collectOpenIds (root.get(), saved.openIds);
    savedViews[mode] = saved;
    mode = newMode;
    // A mode number doubles as a tab index where such a tab exists. The false keeps the tab bar
    // from sending a change message back to changeListenerCallback.
    if (newMode < tabs.getNumTabs())
        tabs.setCurrentTabIndex (newMode, false);
    // The tree still shows the old mode at this point, so the next rebuild must take its view from
    // savedViews instead.
    restoreView = true;
    // The first visit to Cloud asks for the list; later visits build from what is there.
    if (mode == Cloud && !cloudListRequested)
        requestCloudSamplesRefresh();
    else
        requestRebuild();
    resized();
}

// During a suspension any number of requests fold into one flag, so a group of changes costs a
// single rebuild.
void BrowserPanel::requestRebuild()
{
    if (suspension > 0)
        rebuildPending = true;
    else
        rebuildTree();
}

void BrowserPanel::endRebuildSuspension()
{
    // An end without a matching begin stays at 0. Nested suspensions rebuild only when the
    // outermost one ends.
    suspension = juce::jmax (0, suspension - 1);
    if (suspension == 0 && rebuildPending)
    {
        rebuildPending = false;
        rebuildTree();
    }
}

std::unique_ptr<juce::TreeViewItem> BrowserPanel::makeRoot()
{
    if (mode == Cloud)
        return makeCloudSamplesRootItem (*this);
    if (mode == Project)
        return makeProjectRootItem (*this);
    return makeBrowserRootItem (*this);
}

// Replaces the whole tree while keeping its look: it reads scroll position and open folders, swaps
// the root, then reopens and scrolls. Nothing may hold an item pointer across this call, since the
// old items are deleted here.
void BrowserPanel::rebuildTree()
{
    // Building or opening items can lead back here. The nested call only leaves a flag, and the
    // running rebuild repeats itself at the end.
    if (rebuilding)
    {
        rebuildPending = true;
        return;
    }
    rebuilding = true;
    ++rebuildCount;
    // The hovered row is about to disappear; the next mouse move sets the hover afresh.
    if (hoveredId.isNotEmpty())
    {
        const auto old = hoveredId;
        hoveredId.clear();
        repaintItemsWithId (root.get(), old);
    }

    // Both are read now, as the old tree is the only place that knows them.
    auto scroll = tree.getViewport()->getViewPositionY();
    std::set<juce::String> open;
    collectOpenIds (root.get(), open);
    if (restoreView)
    {
        const auto it = savedViews.find (mode);
        // A mode visited for the first time has no saved view and starts at the top with nothing
        // open.
        scroll = it != savedViews.end() ? it->second.scrollY : 0;
        open = it != savedViews.end() ? it->second.openIds : std::set<juce::String>();
        restoreView = false;
    }
    // Comes after the restore, so a request to collapse wins over a saved view, and it applies to
    // one rebuild only.
    if (collapseNext)
    {
        open.clear();
        scroll = 0;
        collapseNext = false;
    }

    // This points into the old tree and would dangle once the root is replaced.
    cloudPreviewItem = nullptr;
    // Detached first, because assigning root deletes the old items while the tree would still be
    // pointing at them.
    tree.setRootItem (nullptr);
    root = makeRoot();
    tree.setRootItem (root.get());
    // The root row itself is hidden, so a closed root would leave the tree blank.
    root->setOpen (true);
    if (!open.empty())
        openIds (root.get(), open);
    // With the starred filter on, the instruments folder is opened on every Library rebuild,
    // whatever was open before.
    if (mode == Library && starredOnly)
        for (int i = 0; i < root->getNumSubItems(); ++i)
            if (root->getSubItem (i)->getUniqueName() == "instruments-root")
                root->getSubItem (i)->setOpen (true);
    // The set is empty on the first visit. After that it holds at least the root's name, so a
    // history folder the user closed stays closed through ordinary rebuilds.
    if (mode == Project && open.empty())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            if (root->getSubItem (i)->getUniqueName() == "undo-history-root")
                root->getSubItem (i)->setOpen (true);
    // Done after the folders are open, since the viewport limits the position to the height of its
    // content.
    tree.getViewport()->setViewPosition (0, scroll);

    rebuilding = false;
    // If a suspension is active the flag stays set, and endRebuildSuspension does the work.
    if (rebuildPending && suspension <= 0)
    {
        rebuildPending = false;
        rebuildTree();
    }
}

// ---- search box

void BrowserPanel::scheduleSearchRebuild()
{
    // Each keystroke takes a new generation number and starts its own delayed call. Typing "k",
    // "ki", "kic" quickly might give 1, 2 and 3; when the first two calls arrive the counter is
    // already 3, so only the last one rebuilds.
    searchText = searchBox.getText().trim().toLowerCase();
    const auto generation = ++searchGeneration;
    juce::Component::SafePointer<BrowserPanel> safe (this);
    juce::Timer::callAfterDelay (searchDebounceMs,
                                 [safe, generation]
                                 {
                                     // The panel may have been deleted during the wait, so the
                                     // safe pointer is tested before anything is read through it.
                                     if (safe == nullptr || safe->searchGeneration != generation)
                                         return;
                                     safe->rebuildTree();
                                     // Top-level folders open so that matches can be seen.
                                     // Clearing the text opens nothing extra.
                                     if (safe->searchText.isNotEmpty() && safe->root != nullptr)
                                         for (int i = 0; i < safe->root->getNumSubItems(); ++i)
                                             safe->root->getSubItem (i)->setOpen (true);
                                 });
}

void BrowserPanel::clearSearchNow()
{
    // The false suppresses onTextChange, which would schedule another delayed rebuild.
    searchBox.setText ({}, false);
    searchText.clear();
    // Makes any delayed search call still waiting outdated, so the tree is rebuilt just once,
    // right away.
    ++searchGeneration;
    rebuildTree();
}

// ---- previews and activation

bool BrowserPanel::anyPreviewVisible() const
{
    return samplePreview.isVisible() || trackPresetPreview.isVisible() || midiPreview.isVisible()
           || effectPreview.isVisible() || instrumentPreview.isVisible();
}

// Each flag says whether that panel should close; device covers the effect and the instrument
// panel together. Panels already hidden are skipped, so their stop and close callbacks do not fire
// again. It does no layout: callers follow with resized to give the space back to the tree.
void BrowserPanel::hideAllPreviews (bool sample, bool midi, bool trackPreset, bool device)
{
    if (sample && samplePreview.isVisible())
    {
        samplePreview.clear();
        samplePreview.setVisible (false);
        if (onSamplePreviewClosed)
            onSamplePreviewClosed();
    }
    if (trackPreset && trackPresetPreview.isVisible())
    {
        // Stopped before clear, because clear resets the playing state this test reads.
        if (trackPresetPreview.isPlaying() && trackPresetPreview.onStopPreview)
            trackPresetPreview.onStopPreview();
        trackPresetPreview.clear(); // also back to the play state
        trackPresetPreview.setVisible (false);
    }
    if (device && effectPreview.isVisible())
    {
        effectPreview.clearPreview();
        effectPreview.setVisible (false);
    }
    if (device && instrumentPreview.isVisible())
    {
        if (instrumentPreview.isPreviewPlaying() && instrumentPreview.onStopRequested)
            instrumentPreview.onStopRequested();
        instrumentPreview.clearPreview();
        instrumentPreview.setVisible (false);
    }
    if (midi && midiPreview.isVisible())
    {
        midiPreview.clear();
        midiPreview.setVisible (false);
        // The panel's own stop handler runs first, then the general one.
        if (midiPreview.onStop)
            midiPreview.onStop();
        if (onStopPreview)
            onStopPreview();
    }
}

// Silences preset and instrument previews but leaves their panels open, unlike hideAllPreviews.
// treeMouseDrag uses it when a drag begins.
void BrowserPanel::stopDevicePreviews()
{
    if (trackPresetPreview.isPlaying())
    {
        if (trackPresetPreview.onStopPreview)
            trackPresetPreview.onStopPreview();
        trackPresetPreview.setPlaying (false);
    }
    if (instrumentPreview.isPreviewPlaying())
    {
        if (instrumentPreview.onStopRequested)
            instrumentPreview.onStopRequested();
        instrumentPreview.setPreviewPlaying (false);
    }
}

void BrowserPanel::layoutIfPreviewsChanged (bool before)
{
    juce::ignoreUnused (before);
    resized();
}

void BrowserPanel::showSamplePreview (const juce::File& file, const juce::String& displayName)
{
    // The sample flag is false, so an open sample panel is reused for the new file and
    // onSamplePreviewClosed is not called in between.
    hideAllPreviews (false, true, true, true);
    samplePreview.showFile (file, displayName);
    samplePreview.setVisible (true);
    resized();
}

void BrowserPanel::showSamplePreviewStatus (const juce::String& title)
{
    hideAllPreviews (false, true, true, true);
    samplePreview.showStatus (title);
    samplePreview.setVisible (true);
    resized();
}

void BrowserPanel::showSamplePreviewPlaceholder (const juce::String& title, const juce::String& cloudKey)
{
    // Shows the title while a cloud sample is on its way; cloudKey ties the panel to that sample.
    hideAllPreviews (false, true, true, true);
    samplePreview.showDownloading (title, cloudKey);
    samplePreview.setVisible (true);
    resized();
}


void BrowserPanel::showEffectPreview (const juce::String& name, const juce::String& id,
                                      const juce::StringArray& keywords, bool midiEffect)
{
    // Everything closes first, including an instrument panel, whose playing preview is stopped on
    // the way.
    hideAllPreviews (true, true, true, true);
    effectPreview.showEffect (name, id, keywords, midiEffect);
    effectPreview.setVisible (true);
    resized();
}

void BrowserPanel::showInstrumentPreview (const juce::String& name, const juce::String& id,
                                          const juce::StringArray& keywords, int number)
{
    hideAllPreviews (true, true, true, true);
    instrumentPreview.showInstrument (name, id, keywords, number);
    instrumentPreview.setVisible (true);
    resized();
    // Playback is asked for last, when the panel is visible and laid out. An empty id has nothing
    // to play.
    if (autoPreviewInstruments && instrumentPreview.onPreviewRequested && id.isNotEmpty())
        instrumentPreview.onPreviewRequested (id, number);
}

void BrowserPanel::hideSampleAndTrackPresetPreviews()
{
    // A rebuild must not close the preview of a row just because the tree is being taken apart and
    // refilled.
    if (rebuilding)
        return;
    const bool before = samplePreview.isVisible() || trackPresetPreview.isVisible();
    hideAllPreviews (true, false, true, false);
    if (before)
        resized();
}

// Works out what a row stands for from its drag description, so a click and a drag use the same
// type, path and key. Tutorials are the exception and are known by their class. Rows that match
// nothing, such as plain folders, are left alone.
void BrowserPanel::activateItem (juce::TreeViewItem* item)
{
    if (item == nullptr)
        return;
    const auto d = item->getDragSourceDescription();
    const auto type = d.getProperty ("type", {}).toString();
    const auto path = d.getProperty ("path", {}).toString();
    if (type == "browser_sample" && path.isNotEmpty())
    {
        const juce::File file (path);
        showSamplePreview (file, {});
        if (autoPreviewSamples && onSampleClicked)
            onSampleClicked (file);
    }
    else if (type == "cloud_sample" && d.getProperty ("key", {}).toString().isNotEmpty())
    {
        // A second click on the cloud sample that is already playing does not start it again.
        if (cloudPreviewPlaying && cloudPreviewKey == d.getProperty ("key", {}).toString())
            return;
        if (autoPreviewSamples && onCloudSampleClicked)
            onCloudSampleClicked (d.getProperty ("key", {}).toString());
    }
    else if (type == "browser_midi" && path.isNotEmpty())
    {
        // The MIDI flag is false so that the open panel is reused; the other panels close.
        hideAllPreviews (true, false, true, true);
        const juce::File file (path);
        midiPreview.showFile (file, 120.0);
        midiPreview.setVisible (true);
        resized();
        if (autoPreviewMidi && onMidiClicked)
            onMidiClicked (file);
    }
    else if (type == "browser_track_preset" && path.isNotEmpty())
    {
        hideAllPreviews (true, true, false, true);
        // The preset panel was left out of the closing above, so a preset still playing has to be
        // stopped here before another is shown.
        if (trackPresetPreview.isPlaying() && trackPresetPreview.onStopPreview)
            trackPresetPreview.onStopPreview();
        trackPresetPreview.setPlaying (false);
        const juce::File file (path);
        trackPresetPreview.showPreset (file);
        trackPresetPreview.setVisible (true);
        resized();
        // A preset deleted since the tree was built still gets its panel, but no playback.
        if (autoPreviewTrackPresets && file.existsAsFile() && trackPresetPreview.onPreviewRequested)
            trackPresetPreview.onPreviewRequested (file);
    }
    else if (auto* tutorial = dynamic_cast<TutorialLeafItem*> (item))
    {
        if (onTutorialClicked)
            onTutorialClicked (tutorial->getTutorialName());
    }
}

// With nothing selected the item is null, and activateItem ignores it.
void BrowserPanel::activateSelectedItem() { activateItem (tree.getSelectedItem (0)); }

// The hover is kept as a name, not a pointer, so it survives the deletion of items. Moving within
// one row returns early, and a change repaints only the row left and the row entered.
void BrowserPanel::setHoveredItem (juce::TreeViewItem* item)
{
    const auto id = idOf (item);
    if (id == hoveredId)
        return;
    const auto old = hoveredId;
    hoveredId = id;
    repaintItemsWithId (root.get(), old);
    if (item != nullptr)
        item->repaintItem();
}

bool BrowserPanel::isHoveredItem (const juce::TreeViewItem& item) const
{
    // The empty check keeps a row without a name from counting as hovered when nothing is.
    return hoveredId.isNotEmpty() && hoveredId == item.getUniqueName();
}

// ---- mouse on the tree

void BrowserPanel::treeMouseMove (const juce::MouseEvent& e)
{
    if (rebuilding)
        return;
    // The event may come from a nested row component, so its position is converted to the tree's
    // coordinates, which getItemAt expects. Below the last row the item is null and the hover is
    // cleared.
    setHoveredItem (tree.getItemAt (e.getEventRelativeTo (&tree).getPosition().y));
}

void BrowserPanel::treeMouseDown (const juce::MouseEvent& e)
{
    if (rebuilding)
        return;
    // Kept in tree coordinates, so later positions can be compared even if another component
    // delivers them.
    mouseDownPos = e.getEventRelativeTo (&tree).getPosition();
    mouseIsDown = true;
    dragStarted = false;
}

void BrowserPanel::treeMouseDrag (const juce::MouseEvent& e)
{
    if (!mouseIsDown || dragStarted)
        return;
    // A press at (10, 10) becomes a drag at (13, 14), a distance of 5, but not at (13, 13). Small
    // tremors therefore still count as a click.
    if (mouseDownPos.getDistanceFrom (e.getEventRelativeTo (&tree).getPosition()) < 5)
        return;
    // Set before the callbacks, so the stopping below runs once per press and the release no
    // longer counts as a click.
    dragStarted = true;
    if (samplePreview.isPlaying() && samplePreview.onStop)
        samplePreview.onStop();
    if (onStopPreview)
        onStopPreview();
    stopDevicePreviews();
}

void BrowserPanel::treeMouseUp (const juce::MouseEvent& e)
{
    // Worked out before the flags are cleared. The star and waveform flags mark a click that was
    // already dealt with, which must not activate the row as well.
    const bool click = mouseIsDown && !dragStarted && !starClickHandled && !waveformClickHandled;
    // Cleared before any early return, so a flag left from this press cannot swallow the next
    // click.
    mouseIsDown = dragStarted = starClickHandled = waveformClickHandled = false;
    if (!click || rebuilding || e.mods.isPopupMenu())
        return;
    const auto pos = e.getEventRelativeTo (&tree).getPosition();
    auto* item = tree.getItemAt (pos.y);
    if (item == nullptr)
        return;
    activateItem (item);
}

// ---- context menus and linked folders

void BrowserPanel::showFileSystemContextMenu (juce::Point<int> screen, const juce::File& file)
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Show in OS"), file.exists());
    // The menu answers later, when the panel may be gone, so the callback holds a weak reference
    // and tests it. A dismissed menu gives 0 and does nothing.
    juce::WeakReference<BrowserPanel> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
                        [weak, file] (int result)
                        {
                            if (weak != nullptr && result == 1)
                                weak->showInOS (file);
                        });
}

void BrowserPanel::showRemovableLinkContextMenu (juce::Point<int> screen, const juce::File& folder)
{
    juce::PopupMenu menu;
    // A linked folder that is missing greys out this entry, but the link can still be removed.
    menu.addItem (1, juce::translate ("Show in OS"), folder.exists());
    menu.addSeparator();
    menu.addItem (2, juce::translate ("Remove link from Samples"));
    juce::WeakReference<BrowserPanel> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
                        [weak, folder] (int result)
                        {
                            if (weak == nullptr)
                                return;
                            if (result == 1)
                                weak->showInOS (folder);
                            else if (result == 2)
                                weak->removeLinkedSampleFolder (folder);
                        });
}

void BrowserPanel::showSamplesRootContextMenu (juce::Point<int> screen, const juce::File& folder)
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Add sample folder link..."));
    menu.addSeparator();
    menu.addItem (2, juce::translate ("Show in OS"), folder.exists());
    juce::WeakReference<BrowserPanel> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
                        [weak, folder] (int result)
                        {
                            if (weak == nullptr)
                                return;
                            if (result == 1)
                                weak->promptForUserSampleFolderLink();
                            else if (result == 2)
                                weak->showInOS (folder);
                        });
}

void BrowserPanel::promptForUserSampleFolderLink()
{
    // The chooser is shared with its own callback, which keeps it alive while the dialog is open
    // after this method has returned.
    auto chooser = std::make_shared<juce::FileChooser> (juce::translate ("Select a sample folder to link"),
                                                        juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    juce::WeakReference<BrowserPanel> weak (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [weak, chooser] (const juce::FileChooser& fc)
                          {
                              // Cancelling gives an empty File, which addLinkedSampleFolder turns
                              // away because it is not a directory.
                              if (weak != nullptr)
                                  weak->addLinkedSampleFolder (fc.getResult());
                          });
}

void BrowserPanel::addLinkedSampleFolder (const juce::File& folder)
{
    // A missing folder or one already linked is ignored without a callback or rebuild.
    if (!folder.isDirectory() || std::find (linkedFolders.begin(), linkedFolders.end(), folder) != linkedFolders.end())
        return;
    linkedFolders.push_back (folder);
    // Called after the list has changed, so the handler sees the new link.
    if (onLinkedSampleFoldersChanged)
        onLinkedSampleFoldersChanged();
    listingCache.clear();
    requestRebuild();
}

void BrowserPanel::removeLinkedSampleFolder (const juce::File& folder)
{
    const auto before = linkedFolders.size();
    linkedFolders.erase (std::remove (linkedFolders.begin(), linkedFolders.end(), folder), linkedFolders.end());
    // An unchanged size means the folder was not linked, so nobody is told and nothing is rebuilt.
    if (linkedFolders.size() == before)
        return;
    if (onLinkedSampleFoldersChanged)
        onLinkedSampleFoldersChanged();
    listingCache.clear();
    requestRebuild();
}

void BrowserPanel::showInOS (const juce::File& file)
{
    // Checked again here, because the file can vanish while the menu is open.
    if (file.exists() && openInFileManager)
        openInFileManager (file);
}

// ---- tutorials and the control server

juce::StringArray BrowserPanel::showCollapsedTree()
{
    // Lists what had to be changed, so an empty result means that the tree already looked this
    // way.
    juce::StringArray done;
    if (tree.getNumSelectedItems() > 0)
    {
        tree.clearSelectedItems();
        done.add ("selection cleared");
    }
    // A folder left open inside a closed one would show open again when its parent opens.
    const std::function<bool (juce::TreeViewItem&)> anyOpenWithin = [&anyOpenWithin] (juce::TreeViewItem& item)
    {
        if (item.isOpen())
            return true;
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* sub = item.getSubItem (i); sub != nullptr && anyOpenWithin (*sub))
                return true;
        return false;
    };
    bool anyOpen = false;
    // Starts below the root, which rebuildTree keeps open and which would make the answer true
    // each time.
    for (int i = 0; root != nullptr && i < root->getNumSubItems() && !anyOpen; ++i)
        anyOpen = anyOpenWithin (*root->getSubItem (i));
    if (anyOpen || tree.getViewport()->getViewPositionY() != 0)
    {
        // Set before the request, since the rebuild may run at once and uses the flag up. Under a
        // suspension it waits for the delayed rebuild.
        collapseNext = true;
        requestRebuild();
        done.add ("folders closed");
    }
    if (anyPreviewVisible())
    {
        hideAllPreviews (true, true, true, true);
        resized();
        done.add ("preview closed");
    }
    return done;
}

juce::StringArray BrowserPanel::resetView()
{
    juce::StringArray done;
    // Up to three of the steps below ask for a rebuild; the suspension joins them into one when it
    // ends. It must be ended on every way out.
    beginRebuildSuspension();
    if (mode != Library)
    {
        setMode (Library);
        done.add ("Library tab");
    }
    if (starredOnly)
    {
        starredOnly = false;
        starToggle.setToggleState (false, juce::dontSendNotification);
        requestRebuild();
        done.add ("starred only off");
    }
    // The box is tested too, because its text can hold something, such as spaces, that searchText
    // has trimmed away.
    if (searchText.isNotEmpty() || searchBox.getText().isNotEmpty())
    {
        searchBox.setText ({}, false);
        searchText.clear();
        ++searchGeneration;
        requestRebuild();
        done.add ("search cleared");
    }
    endRebuildSuspension();
    return done;
}

juce::TreeViewItem* BrowserPanel::findItem (const juce::String& text, bool openAlongPath)
{
    // Text without a slash is looked for anywhere in an id. With slashes each part must begin the
    // last id segment of a row one level further down: "instruments/syn" goes through
    // "instruments-root" to its first child starting with "syn".
    if (!text.containsChar ('/'))
        return findByIdContaining (root.get(), text);
    juce::StringArray parts;
    parts.addTokens (text, "/", {});
    juce::TreeViewItem* current = root.get();
    for (const auto& part : parts)
    {
        // A level without a match or an empty part, as in "a//b", ends the search with null.
        if (current == nullptr || part.isEmpty())
            return nullptr;
        // Rows may exist only once their folder is open. Without openAlongPath the tree is left as
        // it is, and parts below a closed folder may not be found.
        if (openAlongPath && current != root.get() && current->mightContainSubItems() && !current->isOpen())
            current->setOpen (true);
        juce::TreeViewItem* next = nullptr;
        for (int i = 0; i < current->getNumSubItems() && next == nullptr; ++i)
            if (lastIdPart (current->getSubItem (i)->getUniqueName()).startsWithIgnoreCase (part))
                next = current->getSubItem (i);
        current = next;
    }
    return current;
}

bool BrowserPanel::revealItem (const juce::String& text)
{
    auto* item = findItem (text, true);
    if (item == nullptr)
        return false;
    // Text without a slash can match inside closed folders, so every parent is opened before
    // selecting and scrolling.
    for (auto* parent = item->getParentItem(); parent != nullptr; parent = parent->getParentItem())
        parent->setOpen (true);
    if (item->mightContainSubItems())
        item->setOpen (true);
    // The second true deselects any other row.
    item->setSelected (true, true);
    tree.scrollToKeepItemVisible (item);
    return true;
}

bool BrowserPanel::getItemBounds (const juce::String& text, juce::Rectangle<int>& out)
{
    // Measuring must not change the view, so closed folders stay closed. On false, out is left
    // untouched.
    auto* item = findItem (text, false);
    if (item == nullptr)
        return false;
    const auto area = item->getItemPosition (true);
    if (area.isEmpty())
        return false;
    // The item's position is relative to the tree; adding the tree's own offset gives panel
    // coordinates.
    out = area + tree.getPosition();
    return true;
}

juce::String BrowserPanel::getSelectedItemName() const
{
    auto* item = tree.getSelectedItem (0);
    if (item == nullptr)
        return {};
    const auto d = item->getDragSourceDescription();
    // Rows without a name in their drag description fall back to the unique name.
    if (d.isObject() && d.hasProperty ("name"))
        return d.getProperty ("name", {}).toString();
    return item->getUniqueName();
}

bool BrowserPanel::acceptSingleClick (const juce::MouseEvent& e, juce::uint32& lastToggleTime)
{
    // The second click of a double click reports a count of 2 and is refused here.
    if (e.getNumberOfClicks() != 1 || !e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())
        return false;
    const auto now = BrowserClock::now();
    // With the last accepted click at 1000, one at 1150 is refused and one at 1300 accepted.
    // Refused clicks do not update the time, so they never lengthen the wait.
    if (now - lastToggleTime < 220u)
        return false;
    lastToggleTime = now;
    return true;
}
