/*
 * Builds and lays out the plug-in manager and carries out the edits made in it. Lambdas set in the
 * constructor turn clicks into changes to searchPaths or to the rows in listModel; the lists are
 * then refreshed, and edits to rows end in saveList. Stars take another path: they are sent out
 * through starredKeySetter and read back through starredKeysProvider, so the flag in a row only
 * mirrors the outside set. Callbacks that can run after the dialog has gone hold a safe pointer
 * and do nothing once it is null. Folder changes are reported to the owner only when the manager
 * closes.
 */
#include "plugins/ui/PluginSettingsDialog.h"

#include "plugins/ui/PluginDetailsDialog.h"
#include "plugins/ui/PluginManagerColours.h"
#include "plugins/ScanWorkerThread.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/Splitters.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

using Virodad::pluginManagerColours;
namespace ThemedDialog = Virodad::ThemedDialog;
using Virodad::ThemedControls::InstrumentButtonLF;

// The draggable divider between the folder pane and the plug-in list.
class PluginSettingsDialog::PaneSplitter : public VerticalSplitter
{
};

// The order matters: the models are attached and the splitter and header exist before the paths
// and database are loaded, and setSize comes last because it triggers resized, which uses both
// pointers unchecked.
PluginSettingsDialog::PluginSettingsDialog (const juce::StringArray& paths) : searchPaths (paths)
{
    // The function returns by value; binding the result to a const reference keeps it alive to the
    // end of the constructor.
    const auto& colours = pluginManagerColours();
    for (auto* title : {&searchPathsLabel, &scannedLabel})
    {
        title->setFont (juce::Font (14.0f, juce::Font::bold));
        title->setColour (juce::Label::textColourId, colours.labelTitle);
    }
    statusLabel.setColour (juce::Label::textColourId, colours.labelSuccess);
    searchLabel.setColour (juce::Label::textColourId, colours.labelMuted);

    for (auto* list : {&pathList, &pluginList})
    {
        list->setRowHeight (22);
        list->setColour (juce::ListBox::backgroundColourId, colours.browserBackground);
        list->setColour (juce::ListBox::outlineColourId, colours.listOutline);
        list->setOutlineThickness (1);
    }
    // The dialog itself supplies the folder rows, while the plug-in rows come from listModel.
    pathList.setModel (this);
    pluginList.setModel (&listModel);

    addButton.setTooltip ("Add a folder for the scanner to search.");
    removeButton.setTooltip ("Remove the selected folder from the search list.");
    defaultsButton.setTooltip ("Restore the standard plugin folders for this system. Your own additions are discarded.");
    scanButton.setTooltip ("Search the listed folders for plugins, using the options below.");
    rescanValidButton.setTooltip ("Also re-examine plugins that already scanned successfully.");
    rescanErrorsButton.setTooltip ("Retry plugins that failed last time - worth it after installing an update.");
    searchNewButton.setTooltip ("Look for plugins that are not in the list yet.");
    // Paired by position with the toggles in the loop below, so both orders must change together:
    // valid, errors, new.
    const juce::Colour ticks[] = {colours.typeEffect, colours.typeInvalid, colours.typeDefault};
    int t = 0;
    for (auto* button : {&addButton, &removeButton, &defaultsButton, &closeButton})
        button->setLookAndFeel (&InstrumentButtonLF::instance());
    ThemedDialog::styleSecondaryButton (scanButton);
    for (auto* toggle : {&rescanValidButton, &rescanErrorsButton, &searchNewButton})
    {
        toggle->setLookAndFeel (&ThemedDialog::getLookAndFeel());
        toggle->setColour (juce::ToggleButton::textColourId, colours.textSecondary);
        toggle->setColour (juce::ToggleButton::tickColourId, ticks[t++]);
    }
    // Until the user ticks more, a scan is set to look for new plug-ins only. No notification is
    // sent, as this is setup and not a click.
    rescanValidButton.setToggleState (false, juce::dontSendNotification);
    rescanErrorsButton.setToggleState (false, juce::dontSendNotification);
    searchNewButton.setToggleState (true, juce::dontSendNotification);

    filterBox.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    filterBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff191919));
    filterBox.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff2a2a2a));
    filterBox.setColour (juce::TextEditor::focusedOutlineColourId, colours.accentPrimary);
    filterBox.setColour (juce::TextEditor::textColourId, juce::Colour (0xffcccccc));
    filterBox.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffcccccc));
    filterBox.setTextToShowWhenEmpty ("Filter plugins...", colours.searchPlaceholder);
    // The filter text must reach the model before applyFilter, and the list is told afterwards,
    // when the number of visible rows may have changed.
    filterBox.onTextChange = [this] {
        listModel.filterText = filterBox.getText();
        listModel.applyFilter();
        refreshPluginList();
    };

    // These limits and this position are placeholders until the first resized, which replaces all
    // three from the real width.
    splitter = std::make_unique<PaneSplitter>();
    splitter->minPosition = 150;
    splitter->maxPosition = 400;
    splitter->position = 256;
    // A drag only records the wish; resized clamps it and writes the allowed position back to the
    // splitter.
    splitter->onPositionChanged = [this] (int position) {
        leftPaneWidth = position;
        resized();
    };
    header = std::make_unique<PluginListHeader>();
    header->model = &listModel;
    header->list = &pluginList;

    // The details and menu handlers take the row as const, but the star handler takes it by
    // mutable reference, so it must get the model's own row.
    listModel.onShowDetails = [this] (const PluginListModel::PluginInfo& row) { showPluginDetails (row); };
    listModel.onShowContextMenu = [this] (const PluginListModel::PluginInfo& row) { showPluginContextMenu (row); };
    listModel.onToggleStar = [this] (PluginListModel::PluginInfo& row) { togglePluginStar (row); };

    addButton.onClick = [this] { addPath(); };
    removeButton.onClick = [this] {
        // The row is checked against searchPaths because it is -1 when nothing is selected.
        const int selected = pathList.getSelectedRow (0);
        if (selected >= 0 && selected < searchPaths.size())
        {
            searchPaths.remove (selected);
            pathList.updateContent();
            pathList.repaint();
        }
    };
    defaultsButton.onClick = [this] { restoreDefaultPaths(); };
    // One button starts and stops: the scanning flag is read at the moment of the click.
    scanButton.onClick = [this] {
        if (scanning.load())
            stopScan();
        else
            scanPlugins();
    };
    closeButton.onClick = [this] { closeManager(); };

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &searchPathsLabel, &scannedLabel, &statusLabel, &searchLabel, &filterBox, &pathList, &pluginList,
             &addButton, &removeButton, &defaultsButton, &scanButton, &closeButton, &rescanValidButton,
             &rescanErrorsButton, &searchNewButton, splitter.get(), header.get()})
        addAndMakeVisible (c);

    // An empty list from the owner means the standard folders. This fills in searchPaths without
    // calling onSearchPathsChanged, so the owner hears of it on closing.
    if (searchPaths.isEmpty())
        restoreDefaultPaths();
    loadDatabase();
    setSize (1080, 639);
}

// Detaches the shared look-and-feel objects first, then ends the worker, then the timer. The
// worker uses members of this dialog, so it must have finished before any of them is destroyed.
PluginSettingsDialog::~PluginSettingsDialog()
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &filterBox, &addButton, &removeButton, &defaultsButton, &closeButton, &rescanValidButton,
             &rescanErrorsButton, &searchNewButton})
        c->setLookAndFeel (nullptr);
    scanning = false;
    if (scanThread != nullptr)
    {
        // A timeout of -1 waits as long as the thread needs, so closing can block here, but the
        // thread is never killed half-way through its work.
        scanThread->stopThread (-1);
        scanThread.reset();
    }
    stopTimer();
    pathList.setModel (nullptr);
    pluginList.setModel (nullptr);
}

//==============================================================================
juce::String PluginSettingsDialog::scannerSignature() const
{
    return Virodad::fileSignatureOf (findScanner());
}

// An override wins over the search. Scans and the database signature should both go through here,
// so that the signature describes the scanner really in use.
juce::File PluginSettingsDialog::findScanner() const
{
    return scannerOverride != juce::File() ? scannerOverride : Virodad::findScannerExecutable();
}

// Replaces all rows, so references to earlier rows are no longer valid afterwards. The new rows
// are sorted and filtered before the list is asked to show them.
void PluginSettingsDialog::loadDatabase()
{
    Virodad::PluginRows rows;
    const auto load = Virodad::loadPluginDatabase (rows, databaseState, scannerSignature());
    // An unreadable file is kept under another name, and the user is told which; loading then goes
    // on with whatever rows were returned.
    if (load.setAsideAs != juce::File())
        setStatus ("The plugin list could not be read; it was kept as " + load.setAsideAs.getFileName(),
                   pluginManagerColours().labelError);
    listModel.plugins = std::move (rows);
    listModel.sortAndFilter();
    refreshPluginList();
}

bool PluginSettingsDialog::saveDatabase (const Virodad::PluginRows& rows)
{
    return Virodad::savePluginDatabase (rows, databaseState, scannerSignature());
}

void PluginSettingsDialog::saveList()
{
    // Set before the attempt and cleared only on success, so a failed save leaves the flag up and
    // closeManager tries once more.
    databaseDirty = true;
    if (saveDatabase (listModel.plugins))
        databaseDirty = false;
}

void PluginSettingsDialog::setStatus (const juce::String& text, juce::Colour colour)
{
    statusLabel.setColour (juce::Label::textColourId, colour);
    statusLabel.setText (text, juce::dontSendNotification);
}

// The row count is updated before the repaint. The header check lets this be called while no
// header exists.
void PluginSettingsDialog::refreshPluginList()
{
    pluginList.updateContent();
    pluginList.repaint();
    if (header != nullptr)
        header->repaint();
}

//==============================================================================
void PluginSettingsDialog::restoreDefaultPaths()
{
    searchPaths.clear();
    // The system VST3 folders are listed even when missing; the user's only when present.
    searchPaths.add ("/usr/lib/vst3");
    searchPaths.add ("/usr/local/lib/vst3");
    const auto userVst3 = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
    if (userVst3.isDirectory())
        searchPaths.add (userVst3.getFullPathName());
    // A folder already listed is skipped, so it does not appear twice; the comparison is on the
    // path text as written.
    for (const auto& folder : Virodad::Clap::clapSearchPaths())
        if (!searchPaths.contains (folder))
            searchPaths.add (folder);
    // None on this platform today; a platform with standard LV2 folders lists them here.
    for (const auto& folder : Virodad::Clap::defaultLv2SearchPaths())
        if (!searchPaths.contains (folder))
            searchPaths.add (folder);
    pathList.updateContent();
    pathList.repaint();
}

void PluginSettingsDialog::addPath()
{
    // The chooser is a member because launchAsync returns at once and the object has to live until
    // the user answers. Opening another replaces it.
    chooser = std::make_unique<juce::FileChooser> ("Select Plugin Folder", juce::File(), juce::String(), true);
    juce::Component::SafePointer<PluginSettingsDialog> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [self] (const juce::FileChooser& fc) {
                              if (self == nullptr)
                                  return;
                              const auto chosen = fc.getResult();
                              // Cancelling gives an empty file, which is not a directory, so
                              // nothing is added; a folder already in the list is ignored too.
                              if (chosen.isDirectory() && !self->searchPaths.contains (chosen.getFullPathName()))
                              {
                                  self->searchPaths.add (chosen.getFullPathName());
                                  self->pathList.updateContent();
                                  self->pathList.repaint();
                              }
                          });
}

// A uid of 0 on either side means unknown and matches any: uid 7 finds rows with 7 or 0 but not 9,
// and uid 0 finds every row of that path.
bool PluginSettingsDialog::rowMatches (const PluginListModel::PluginInfo& row, const juce::String& path, int uid)
{
    return row.path == path && (uid == 0 || row.uid == 0 || row.uid == uid);
}

// Removes every row of the file, since one path can hold several plug-ins. It does nothing during
// a scan or for an unknown path. The path must not refer to a string inside listModel.plugins,
// because erasing moves those rows while the comparison still reads it; the callers here pass
// their own copies.
void PluginSettingsDialog::removePluginFromList (const juce::String& path)
{
    if (path.isEmpty() || scanning.load())
        return;
    auto& rows = listModel.plugins;
    const auto before = rows.size();
    rows.erase (std::remove_if (rows.begin(), rows.end(), [&] (auto& r) { return r.path == path; }), rows.end());
    if (rows.size() == before)
        return;
    listModel.applyFilter();
    refreshPluginList();
    saveList();
    setStatus ("Removed from the list. Scan again to add it back.", pluginManagerColours().textSecondary);
}

// Only the flag changes, so a repaint is enough and the filter is not run again. The list is saved
// even when no row matched.
void PluginSettingsDialog::setPluginDisabled (const juce::String& path, int uid, bool disabled)
{
    for (auto& row : listModel.plugins)
        if (rowMatches (row, path, uid))
            row.isBlacklisted = disabled;
    pluginList.repaint();
    saveList();
}

// The star key can depend on the type override, so changing the type of a starred plug-in would
// lose its star unless the star moves with it.
void PluginSettingsDialog::setPluginTypeOverride (const juce::String& path, int uid, const juce::String& typeOverride)
{
    for (auto& row : listModel.plugins)
    {
        if (!rowMatches (row, path, uid))
            continue;
        // Taken before the override is written. If the key goes from A to B, A is unstarred and B
        // starred; an empty key is skipped on either side.
        const auto oldKey = row.starKey();
        row.typeOverride = typeOverride;
        const auto newKey = row.starKey();
        if (row.isFavourite && oldKey != newKey && starredKeySetter)
        {
            if (oldKey.isNotEmpty())
                starredKeySetter (oldKey, false);
            if (newKey.isNotEmpty())
                starredKeySetter (newKey, true);
        }
    }
    // Reads the stars back once all keys are settled, which also corrects other rows that share a
    // moved key.
    syncStarsFromProvider();
    listModel.applyFilter();
    refreshPluginList();
    saveList();
}

// Asks the outside set to flip the star and then reads it back, so rows with the same key change
// together. A row without a key, or a missing setter, leaves everything as it was.
void PluginSettingsDialog::togglePluginStar (PluginListModel::PluginInfo& row)
{
    const auto key = row.starKey();
    if (key.isEmpty() || !starredKeySetter)
        return;
    starredKeySetter (key, !row.isFavourite);
    syncStarsFromProvider();
    pluginList.repaint();
}

void PluginSettingsDialog::setStarCallbacks (std::function<std::set<juce::String>()> provider,
                                             std::function<void (const juce::String&, bool)> setter)
{
    starredKeysProvider = std::move (provider);
    starredKeySetter = std::move (setter);
    // Stars once stored in the rows are handed to the outside set a single time. This must come
    // before the sync below, which overwrites isFavourite from the provider and would wipe stars
    // not yet handed over.
    if (!databaseState.favouritesImportedToStars && starredKeySetter)
    {
        databaseState.favouritesImportedToStars = true;
        bool sent = false;
        for (const auto& row : listModel.plugins)
            if (row.isFavourite)
                if (const auto key = row.starKey(); key.isNotEmpty())
                {
                    starredKeySetter (key, true);
                    sent = true;
                }
        if (sent)
            saveList();
    }
    syncStarsFromProvider();
}

// Makes each row's star match the provider's set; a row with an empty key is never starred.
// Nothing is saved here, and the list is refreshed only if a flag changed. Without a provider the
// rows keep their flags.
void PluginSettingsDialog::syncStarsFromProvider()
{
    if (!starredKeysProvider)
        return;
    const auto keys = starredKeysProvider();
    bool changed = false;
    for (auto& row : listModel.plugins)
    {
        const auto key = row.starKey();
        const bool starred = key.isNotEmpty() && keys.count (key) > 0;
        changed = changed || starred != row.isFavourite;
        row.isFavourite = starred;
    }
    if (changed)
        refreshPluginList();
}

void PluginSettingsDialog::showPluginDetails (const PluginListModel::PluginInfo& row)
{
    // The details window may outlive both this dialog and the row, as a scan or removal can
    // replace rows. So its callbacks hold a safe pointer with copies of path and uid, and look the
    // row up again by value.
    juce::Component::SafePointer<PluginSettingsDialog> self (this);
    const auto path = row.path;
    const int uid = row.uid;
    auto* details = new PluginDetailsDialog (
        row,
        [self, path, uid] (bool disabled) {
            if (self != nullptr)
                self->setPluginDisabled (path, uid, disabled);
        },
        [self, path] {
            if (self != nullptr)
                self->scanSinglePlugin (path);
        },
        [self, path, uid] (const juce::String& text) {
            if (self != nullptr)
                self->setPluginTypeOverride (path, uid, text);
        },
        [self, path] {
            if (self != nullptr)
                self->removePluginFromList (path);
        });

    // The window launcher takes over the details component through the unique pointer.
    ThemedDialog::launchWindow (std::unique_ptr<juce::Component> (details), "Plugin Details: " + row.name, true, this, 28);
}

void PluginSettingsDialog::showPluginContextMenu (const PluginListModel::PluginInfo& row)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    menu.addItem (1, "Details...");
    menu.addSeparator();
    // Greyed out while a scan runs, judged when the menu opens; removePluginFromList checks again
    // for itself when it is chosen.
    menu.addItem (2, "Scan Only", !scanning.load());
    menu.addItem (3, "Remove from list", !scanning.load());
    juce::Component::SafePointer<PluginSettingsDialog> self (this);
    // The menu returns at once, so the row is captured by copy. Dismissing it gives 0, which
    // matches no branch.
    menu.showMenuAsync (juce::PopupMenu::Options(), [self, row] (int result) {
        if (self == nullptr)
            return;
        if (result == 1)
            self->showPluginDetails (row);
        else if (result == 2)
            self->scanSinglePlugin (row.path);
        else if (result == 3)
            self->removePluginFromList (row.path);
    });
}

// Stops a scan, reports the folders, retries an unsaved list and only then hides the window. The
// dialog stays alive, so it can be shown again with its state kept.
void PluginSettingsDialog::closeManager()
{
    if (scanning.load())
        stopScan();
    if (onSearchPathsChanged)
        onSearchPathsChanged (searchPaths);
    if (databaseDirty)
        saveList();
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setVisible (false);
}

void PluginSettingsDialog::showAndRaiseWindow (juce::Component& window)
{
    // A window that is off the desktop has no native peer and could not be raised, so it is put
    // back before being shown.
    if (!window.isOnDesktop())
    {
        if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window))
            resizable->addToDesktop();
        else
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    }
    window.setVisible (true);
    window.toFront (true);
}

//==============================================================================
void PluginSettingsDialog::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box can ask for rows past the end when it is taller than its content.
    if (row < 0 || row >= searchPaths.size())
        return;
    const auto& colours = pluginManagerColours();
    if (selected)
        g.fillAll (colours.accentPrimary.withAlpha (0.3f));
    else if (row % 2 == 1)
        g.fillAll (colours.rowAlternate);
    g.setColour (colours.textPrimary.brighter (0.3f));
    g.setFont (13.0f);
    g.drawText (searchPaths[row], 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void PluginSettingsDialog::paint (juce::Graphics& g)
{
    ThemedDialog::fillDialogBackground (g, *this, pluginManagerColours().dialogBackground);
}

// Cuts strips off one rectangle, so the order of the calls is the layout. It runs on every size
// change and every splitter drag.
void PluginSettingsDialog::resized()
{
    auto area = getLocalBounds().reduced (10);
    const int w = area.getWidth();
    // Reserves 18 pixels for the divider and its gaps and 180 for the plug-in side. The floor of
    // 180 keeps the upper limit from falling below the lower one, which jlimit requires.
    const int largest = std::max (180, w - 198);
    // Zero means no width chosen yet. At a dialog width of 1080, w is 1060 and (1060 - 18) / 4 =
    // 260 is limited to 230.
    if (leftPaneWidth <= 0)
        leftPaneWidth = juce::jlimit (180, 230, (w - 18) / 4);
    leftPaneWidth = juce::jlimit (180, largest, leftPaneWidth);
    splitter->minPosition = 180;
    splitter->maxPosition = largest;
    splitter->position = leftPaneWidth;

    auto left = area.removeFromLeft (std::min (w, leftPaneWidth));
    searchPathsLabel.setBounds (left.removeFromTop (25));
    left.removeFromTop (4);
    auto buttons = left.removeFromBottom (22);
    left.removeFromBottom (5);
    pathList.setBounds (left);
    // Three equal buttons with two gaps of 4: a pane of 230 gives (230 - 8) / 3 = 74, and 3 * 74 +
    // 8 fills it exactly. In wider panes the group stops growing at 84 each and sits to the right.
    const int v = juce::jlimit (56, 84, (buttons.getWidth() - 8) / 3);
    buttons = buttons.removeFromRight (std::min (buttons.getWidth(), 3 * v + 8));
    addButton.setBounds (buttons.removeFromLeft (v));
    buttons.removeFromLeft (4);
    removeButton.setBounds (buttons.removeFromLeft (v));
    buttons.removeFromLeft (4);
    defaultsButton.setBounds (buttons.removeFromLeft (v));

    area.removeFromLeft (6);
    splitter->setBounds (area.removeFromLeft (6));
    area.removeFromLeft (6);

    auto top = area.removeFromTop (25);
    scannedLabel.setBounds (top.removeFromLeft (std::min (180, top.getWidth())));
    statusLabel.setBounds (top);
    area.removeFromTop (4);
    auto search = area.removeFromTop (24);
    searchLabel.setBounds (search.removeFromLeft (50));
    filterBox.setBounds (search);
    area.removeFromTop (5);

    auto bottom = area.removeFromBottom (22);
    area.removeFromBottom (5);
    closeButton.setBounds (bottom.removeFromRight (80));
    bottom.removeFromRight (6);
    scanButton.setBounds (bottom.removeFromRight (130));
    bottom.removeFromRight (10);
    int widths[] = {150, 180, 160};
    // The 20 are the two gaps between the toggles. Below 520 all three shrink in proportion: with
    // room 400 they become 115, 138 and 123. A negative room counts as 0.
    const int room = bottom.getWidth() - 20;
    if (room < 520)
        for (auto& width : widths)
            width = width * std::max (room, 0) / 520;
    rescanValidButton.setBounds (bottom.removeFromLeft (widths[0]));
    bottom.removeFromLeft (10);
    rescanErrorsButton.setBounds (bottom.removeFromLeft (widths[1]));
    bottom.removeFromLeft (10);
    searchNewButton.setBounds (bottom.removeFromLeft (widths[2]));

    header->setBounds (area.removeFromTop (20));
    pluginList.setBounds (area);
}

//==============================================================================
PluginSettingsWindow::PluginSettingsWindow (const juce::StringArray& searchPaths,
                                            std::function<void (const juce::StringArray&)> onSearchPathsChanged,
                                            bool show)
    : juce::DocumentWindow ("Zurozuvu", Virodad::pluginManagerColours().dialogBackground,
                            juce::DocumentWindow::closeButton, show)
{
    setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    setUsingNativeTitleBar (false);
    setTitleBarHeight (28);
    setResizable (true, true);
    setResizeLimits (760, 450, 2400, 1400);
    // setContentOwned makes the window the owner, so the raw pointer is only borrowed afterwards.
    auto* dialog = new PluginSettingsDialog (searchPaths);
    dialog->onSearchPathsChanged = std::move (onSearchPathsChanged);
    setContentOwned (dialog, true);
    const auto border = getBorderThickness();
    const auto frame = getContentComponentBorder();
    // The window is sized from the outside, so the title bar, border and frame are added to leave
    // the content at least 1080 by 639.
    setSize (std::max (1080, dialog->getWidth()) + border.getLeftAndRight() + frame.getLeftAndRight(),
             std::max (639, dialog->getHeight()) + border.getTopAndBottom() + frame.getTopAndBottom());
    if (show)
    {
        setVisible (true);
        toFront (true);
    }
}

// Deletes the dialog here, while the window is still whole; that waits for any scan worker to end.
PluginSettingsWindow::~PluginSettingsWindow()
{
    setLookAndFeel (nullptr);
    clearContentComponent();
}

// Null once the content has been cleared.
PluginSettingsDialog* PluginSettingsWindow::getDialog() const
{
    return dynamic_cast<PluginSettingsDialog*> (getContentComponent());
}

// Goes through closeManager so that the title bar button reports folders and saves just as the
// Close button does.
void PluginSettingsWindow::closeButtonPressed()
{
    if (auto* dialog = getDialog())
        dialog->closeManager();
    else
        setVisible (false);
}
