// The menu bar: five menus built afresh each time one opens; numbered items
// run their commands through the main set and show the command's current key.

#include "shell/AppShell.h"
#include "shell/KbSettingsPopup.h"
#include "shell/state/SurfaceOps.h"
#include "shell/state/ClipboardOps.h"
#include "app/settings/SettingsFile.h"
#include "shell/RecentProjectsList.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/CommandsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/CloudState.h"
#include "shell/state/RenderState.h"
#include "shell/ops/TypingPianoKeys.h"
#include "editors/PianoRollContainer.h"

#include "editors/AppClipboard.h"
#include "shell/TutorialLessonIndex.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "widgets/ShortcutRegistry.h"
#include "widgets/ThemedDialog.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/state/CommandOps.h"

// The menus' own look-ups, which only this file calls.
namespace
{
// The tag is declared and never defined: it only selects the Steps specialisation below, and the
// unnamed namespace keeps that specialisation private to this file.
struct MenuTag;
}
// As a nested class of AppShell, the specialisation can read the shell's private members, which
// the free functions below can't; they go through public getters such as getMenuCommandIds.
template <>
struct AppShell::Steps<MenuTag>
{
    // False for numbers listed in the command state's inertMenuNumbers; the Help menu greys those
    // items.
    static bool hasMenuAction (const AppShell& shell, int number);
};

namespace
{
// Recent project i is 1000 + i. RecentProjectsList::maxEntries must stay at 99 or less, since a
// hundredth row would take 1099, the number of the clear item, and menuItemSelected tests the
// project range first.
constexpr int unavailableItem = 1, recentBase = 1000, clearRecentItem = 1099;
// Settings submenus: transposition n is 922 + n (-12 .. +12), velocity v is 980 + v / 10.
// The keyboard settings pop-up's octave o is 1200 + o.
constexpr int transposeItemBase = 922, velocityItemBase = 980, octaveItemBase = 1200;
// Lesson i of the lesson index is 2000 + i.
constexpr int lessonItemBase = 2000, maxLessonItems = 500;

// A numbered item's text: its label, a tab and the command's current key.
juce::String menuText (const AppShell& shell, int number, const juce::String& label, const juce::String& builtInKey)
{
    // The look-up has three outcomes: a number without a command shows builtInKey, a command with
    // a key shows that key, and a command without one shows the bare label. In the last case
    // builtInKey is ignored, so an unassigned shortcut doesn't reappear in the menu.
    const auto& ids = shell.getMenuCommandIds();
    const auto it = ids.find (number);
    if (it == ids.end())
        return builtInKey.isEmpty() ? label : label + "\t" + builtInKey;
    const auto key = ShellCommandOps::shortcutTextFor (shell, it->second);
    return key.isEmpty() ? label : label + "\t" + key;
}

void addMenuCommand (const AppShell& shell, juce::PopupMenu& menu, int number, const juce::String& label,
                     bool enabled = true, bool ticked = false, const juce::String& builtInKey = {})
{
    menu.addItem (number, menuText (shell, number, label, builtInKey), enabled, ticked);
}
}

// The position of a name here is the index getMenuForIndex switches on, so a menu added or moved
// in this list needs its case changed too.
juce::StringArray AppShell::getMenuBarNames() { return {"File", "Edit", "View", "Settings", "Help"}; }

juce::PopupMenu AppShell::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    // During a lesson each menu shrinks to one disabled line. menuItemSelected tests the same
    // flag, which also covers a menu opened before the lesson began.
    if (tutorialRunning.load())
    {
        menu.addItem (unavailableItem, "Unavailable during tutorial", false);
        return menu;
    }
    switch (index)
    {
        case 0:
        {
            addMenuCommand (*this, menu, 100, "New Project");
            addMenuCommand (*this, menu, 106, "Open Project...");
            // The workflow object may be null, so it is tested before its project id is read. Only
            // the label depends on the result: item 107 runs the same command either way.
            const bool cloudProject = cloud->cloudWorkflow != nullptr && cloud->cloudWorkflow->cloudProjectId.isNotEmpty();
            addMenuCommand (*this, menu, 107, cloudProject ? "Save Cloud Project" : "Save Project");
            addMenuCommand (*this, menu, 108, "Save Project As...");
            menu.addSeparator();
            menu.addItem (109, "Project Info...\tF11");
            addMenuCommand (*this, menu, 111, "Open Project folder in OS", clipFiles->projectStorage.getProjectFolder().isDirectory());
            juce::PopupMenu recent;
            const auto& entries = recentProjects.getEntries();
            // The row number is the position in the full list, cloud entries included. With a
            // local, a cloud and a local entry, the items are 1000 and 1002, and menuItemSelected
            // can index the list directly. Counting only the visible rows would open the wrong
            // project.
            for (int i = 0; i < (int) entries.size() && i < RecentProjectsList::maxEntries; ++i)
                if (entries[(size_t) i].cloudId.isEmpty())
                    recent.addItem (recentBase + i, juce::File (entries[(size_t) i].path).getFileName());
            // Counts the rows really added, not the entries: a list holding only cloud projects
            // also ends in the disabled placeholder.
            if (recent.getNumItems() > 0)
            {
                recent.addSeparator();
                recent.addItem (clearRecentItem, "Clear Recent Projects");
            }
            else
                recent.addItem (-1, "(No recent projects)", false);
            menu.addSubMenu ("Recent Projects", recent);
            menu.addSeparator();
            addMenuCommand (*this, menu, 101, "Import MIDI or clip file...");
            addMenuCommand (*this, menu, 119, "Send SysEx to Device...");
            addMenuCommand (*this, menu, 102, "Import audio / stems...");
            addMenuCommand (*this, menu, 116, "Import project (.dawproject)...");
            addMenuCommand (*this, menu, 118, "Import project (.rpp)...");
            menu.addSeparator();
            menu.addItem (103, "Export to audio...\tCtrl+R");
            addMenuCommand (*this, menu, 105, "Export to MIDI...");
            addMenuCommand (*this, menu, 121, "Export selected clips as MIDI...");
            addMenuCommand (*this, menu, 117, "Export project as .dawproject...");
            menu.addSeparator();
            addMenuCommand (*this, menu, 104, "Exit");
            break;
        }
        case 1:
        {
            addMenuCommand (*this, menu, 200, "Undo", canUndo());
            addMenuCommand (*this, menu, 201, "Redo", canRedo());
            menu.addSeparator();
            const auto& state = store.getState();
            // This one answer steers three items: it enables Cut and Copy, and it makes Paste look
            // at the roll's note clipboard instead of the track content.
            const bool notesSelected = ShellClipboardOps::pianoRollTakesClipboardKey (*this, true);
            bool clipSelected = false;
            // A selected id counts only if the state still has that content, so ids left over from
            // deleted clips don't enable Cut and Copy.
            for (const auto id : state.editorView.selectedContentIds)
                clipSelected = clipSelected || state.findContent (id) != nullptr;
            addMenuCommand (*this, menu, 202, "Cut", notesSelected || clipSelected);
            addMenuCommand (*this, menu, 203, "Copy", notesSelected || clipSelected);
            // With notes selected the roll pastes, and only notes.
            addMenuCommand (*this, menu, 204, "Paste",
                            notesSelected ? Virodad::PianoRollComponent::clipboardHasNotes()
                                          : ShellClipboardOps::hasPasteableTrackContent (*this));
            menu.addSeparator();
            const bool rollHasNotes = ShellClipboardOps::pianoRollTakesClipboardKey (*this, false) && pianoRoll.getRoll().getNotes().size() > 0;
            addMenuCommand (*this, menu, 205, "Select All", rollHasNotes || !state.contents.empty());
            break;
        }
        case 2:
        {
            addMenuCommand (*this, menu, 870, "Command Palette...");
            menu.addSeparator();
            addMenuCommand (*this, menu, 848, "Browser", true, values.browserPanelVisible);
            addMenuCommand (*this, menu, 849, "Context", true, values.bottomPanelVisible);
            juce::PopupMenu tabs;
            // Each name is both the label and the key given to isBottomTabOpen, so changing the
            // wording alone would lose the tick. The first pair spells out its type so that the
            // braces form one list of pairs; the others can stay short.
            for (const auto& [number, name] : {std::pair<int, const char*> (875, "Mixer"), {876, "Visual Mixer"}, {877, "Inputs"}})
                addMenuCommand (*this, tabs, number, name, true, isBottomTabOpen (name));
            menu.addSubMenu ("Context Tabs", tabs);
            menu.addSeparator();
            const int target = ShellSurfaceOps::collapseAllTarget (*this);
            const bool allCollapsed = target != collapseNothing && ShellSurfaceOps::isCollapseTargetAllCollapsed (*this, target);
            // Indexed by target, so the table must have an entry for each value collapseAllTarget
            // can return, collapseNothing included: the label is built even when the item is
            // disabled.
            const char* const targetNames[] = {"Tracks", "Tracks", "Channels", "Effects"};
            menu.addItem (851, juce::String (allCollapsed ? "Expand" : "Collapse") + " All " + targetNames[target] + "\tCtrl+Shift+C",
                          target != collapseNothing);
            addMenuCommand (*this, menu, 871, "Set all track colors to use theme");
            menu.addSeparator();
            addMenuCommand (*this, menu, 874, "Zoom to Fit");
            menu.addSeparator();
            // The scale runs from 0.5 to 2.0. The margin of 0.001 absorbs rounding: a stored
            // 1.9995 already counts as the upper end and disables Zoom In.
            addMenuCommand (*this, menu, 872, "Zoom In", values.uiScaleFactor < 1.999);
            addMenuCommand (*this, menu, 873, "Zoom Out", values.uiScaleFactor > 0.501);
            menu.addSeparator();
            juce::PopupMenu lanes;
            // The third value is the row isLaneVisible expects. It follows the menu's order, not
            // the item numbers: 865 is row 2 while 866 is row 0.
            for (const auto& [number, label, row] : {std::tuple<int, const char*, int> (866, "Ruler", 0),
                                                     {867, "Markers", 1},
                                                     {865, "Time signatures", 2},
                                                     {868, "Tempo", 3},
                                                     {869, "Harmony", 4}})
                lanes.addItem (number, label, true, isLaneVisible (row));
            menu.addSubMenu ("Lanes", lanes);
            break;
        }
        case 3:
        {
            addMenuCommand (*this, menu, 899, "Audio Settings...");
            addMenuCommand (*this, menu, 900, "MIDI Settings...");
            menu.addSeparator();
            addMenuCommand (*this, menu, 901, "Plugins...");
            // Ticked by what this run uses, not by the saved preference, so the tick goes when the
            // renderer is dropped for the session although the preference stays on.
            addMenuCommand (*this, menu, 905, "OpenGL renderer (experimental)", true, isGpuAccelerationActiveThisRun());
            menu.addSeparator();
            menu.addItem (904, "Enable keyboard piano\tCtrl+K", true, values.keyboardPianoEnabled);
            const int transpose = typingPiano.getTranspose();
            juce::PopupMenu transposing;
            // The 25 items run from 910 for -12 through 922 for 0 to 934 for +12, the range
            // menuItemSelected accepts.
            for (int n = -12; n <= 12; ++n)
                transposing.addItem (Virodad::kbSettingsMenuItem (Virodad::KbSetting::transpose, n),
                                     Virodad::kbTransposeText (n), true, n == transpose);
            menu.addSubMenu ("Keyboard transposing", transposing);
            const int velocity = typingPiano.getVelocity();
            juce::PopupMenu velocities;
            // Items 981 to 992. A velocity between the steps, such as 95, leaves all of them
            // unticked.
            for (int v = 10; v <= 120; v += 10)
                velocities.addItem (velocityItemBase + v / 10, juce::String (v), true, v == velocity);
            menu.addSubMenu ("Keyboard velocity", velocities);
            juce::PopupMenu layouts;
            // Any stored value other than "pianoRow" shows as the two-row layout.
            const bool pianoRow = values.kbLayout == "pianoRow";
            layouts.addItem (906, "Two rows (Virodad)", true, !pianoRow);
            layouts.addItem (907, "Piano row (Ableton, Logic)", true, pianoRow);
            menu.addSubMenu ("Keyboard piano layout", layouts);
            menu.addSeparator();
            addMenuCommand (*this, menu, 903, "Preferences...");
            break;
        }
        default:
        {
            addMenuCommand (*this, menu, 954, "User manual");
            addMenuCommand (*this, menu, 952, "Keyboard Piano", Steps<MenuTag>::hasMenuAction (*this, 952));
            juce::PopupMenu lessons;
            // An item carries only a lesson's position, and menuItemSelected loads the index again
            // to turn it back into a name. Both loads must give the same order for the chosen
            // lesson to start.
            const auto index = Virodad::loadTutorialLessonIndex();
            for (int i = 0; i < (int) index.size() && i < maxLessonItems; ++i)
                lessons.addItem (lessonItemBase + i, index[(size_t) i].name);
            menu.addSubMenu ("Tutorial", lessons);
            menu.addSeparator();
            addMenuCommand (*this, menu, 956, "News");
            addMenuCommand (*this, menu, 955, "Check for Updates...");
            menu.addSeparator();
            addMenuCommand (*this, menu, 957, "Send Feedback...");
            menu.addSeparator();
            addMenuCommand (*this, menu, 958, "Support...", Steps<MenuTag>::hasMenuAction (*this, 958));
            addMenuCommand (*this, menu, 961, "License Agreement (EULA)", Steps<MenuTag>::hasMenuAction (*this, 961));
            addMenuCommand (*this, menu, 960, "Third-Party Licenses");
            addMenuCommand (*this, menu, 950, "About");
            break;
        }
    }
    return menu;
}

void AppShell::menuItemSelected (int itemId, int)
{
    // JUCE reports 0 when a menu is dismissed without a choice, so no item may use that number.
    if (itemId == 0 || tutorialRunning.load())
        return;
    if (itemId >= recentBase && itemId < recentBase + RecentProjectsList::maxEntries)
    {
        const auto& entries = recentProjects.getEntries();
        const auto i = (size_t) (itemId - recentBase);
        // The list may have changed since the menu was built, so the row is checked again for its
        // bounds and for being a local project.
        if (i >= entries.size() || entries[i].cloudId.isNotEmpty())
            return;
        // A copy of its own: removeLocalProject below changes the list that entries refers to.
        const juce::File file (entries[i].path);
        if (!file.existsAsFile())
        {
            Virodad::ThemedDialog::showMessage ("File Not Found", "The project file no longer exists:\n" + file.getFullPathName());
            recentProjects.removeLocalProject (file.getFullPathName());
            return;
        }
        openProjectFile (file);
        return;
    }
    if (itemId == clearRecentItem)
    {
        recentProjects.clear();
        return;
    }
    if (itemId >= lessonItemBase && itemId < lessonItemBase + maxLessonItems)
    {
        const auto index = Virodad::loadTutorialLessonIndex();
        if (const auto i = (size_t) (itemId - lessonItemBase); i < index.size())
            startTutorialWithConfirm (index[i].name);
        return;
    }
    // Transposition must be applied to typingPiano before saveSettings, which reads it back from
    // there whenever a MIDI controller exists; saving first would store the old value. Item 925
    // gives +3.
    if (itemId >= transposeItemBase - 12 && itemId <= transposeItemBase + 12)
    {
        values.kbTransposeSemitones = Virodad::kbSettingFromMenuItem (Virodad::KbSetting::transpose, itemId);
        // Held keys are released before the shift, so their notes end at the pitch they started
        // with.
        typingPiano.releaseAllHeldKeys();
        typingPiano.setTranspose (values.kbTransposeSemitones);
        saveSettings();
        menuItemsChanged();
        return;
    }
    if (itemId >= octaveItemBase && itemId <= octaveItemBase + 6)
    {
        // Held keys end at the octave they sounded in.
        typingPiano.releaseAllHeldKeys();
        // Items 1200 to 1206 give octaves 0 to 6. The value isn't stored here: the next
        // saveSettings takes it from typingPiano.
        typingPiano.setOctave (Virodad::kbSettingFromMenuItem (Virodad::KbSetting::octave, itemId));
        return;
    }
    if (itemId >= velocityItemBase && itemId <= velocityItemBase + 12)
    {
        values.kbVelocity = Virodad::kbSettingFromMenuItem (Virodad::KbSetting::velocity, itemId);
        // changeVelocity takes a difference: going from 80 to 100 passes +20. As with
        // transposition, it comes before the save, which reads the velocity back.
        typingPiano.changeVelocity (values.kbVelocity - typingPiano.getVelocity());
        saveSettings();
        menuItemsChanged();
        return;
    }
    // Everything outside the ranges above is an ordinary command number. One without a command,
    // such as the disabled placeholders, does nothing.
    if (const auto it = commands->menuCommandIds.find (itemId); it != commands->menuCommandIds.end())
        commands->mainCommands.execute (it->second);
}

bool AppShell::Steps<MenuTag>::hasMenuAction (const AppShell& shell, int number)
{
    return shell.commands->inertMenuNumbers.count (number) == 0;
}

// The renderer this run uses: the forced start-up choice when one was
// given, else the saved preference; false once the session fell back to
// software rendering.
bool AppShell::isGpuAccelerationActiveThisRun() const
{
    // applyGpuAcceleration decides with the same expression whether to attach a context. The two
    // must stay alike, or the menu's tick and the renderer would disagree.
    return (rendering->overrideActive ? rendering->overrideValue : values.gpuAcceleration) && !rendering->gpuDetachedForSession;
}
