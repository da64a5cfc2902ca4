/*
 * Builds the category tree, cleans up the incoming settings copy and turns edits of bound values
 * into stored settings and hook calls. Selecting a leaf records its page id and builds that page;
 * the page's controls write to juce::Value members, whose notices come back through valueChanged.
 * Piano roll values are passed on from there to a second dispatcher. Changes that alter other rows
 * ask for a rebuild through the message queue rather than at once. Notices caused by a page build
 * are filtered out first, using the echoes recorded for that build.
 */
#include "dialogs/preferences/PreferencesDialog.h"

#include "Common/FollowPlayheadMode.h"
#include "Common/PianoRollInteractionPresets.h"
#include "Common/StopPlayheadMode.h"
#include "remote/ComputerKeyboardNoteMap.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/KeyboardShortcutsEditor.h"
#include "widgets/ThemedDialog.h"

// One row of the tree, either a folder or a leaf that stands for a page. The node keeps a
// reference to the dialog, so it must not outlive it.
class PreferencesDialog::TreeNode : public juce::TreeViewItem
{
public:
    TreeNode (PreferencesDialog& d, juce::String text, juce::String nodeId, bool isLeaf)
        : dialog (d), label (std::move (text)), id (std::move (nodeId)), leaf (isLeaf)
    {
    }

    bool mightContainSubItems() override { return !leaf; }
    // The id doubles as the page id: selectPage searches by it and a selected leaf hands it to
    // buildPropertiesFor, so a leaf id must be unique in the tree.
    juce::String getUniqueName() const override { return id; }

    void paintItem (juce::Graphics& g, int w, int h) override
    {
        const auto& palette = ThemePalette::instance();
        g.fillAll (isSelected() ? palette.accent.primary.withMultipliedBrightness (0.45f)
                                : Virodad::ThemedDialog::rowBackgroundColour (false, false));
        g.setColour (palette.dialog.titleText);
        g.setFont (juce::Font (13.0f));
        g.drawFittedText (label, 8, 0, w - 16, h, juce::Justification::centredLeft, 1);
    }

    // JUCE also calls this when an item loses its selection. That case and folders are ignored, so
    // clicking a folder leaves the last page on show.
    void itemSelectionChanged (bool selected) override
    {
        if (!selected || !leaf)
            return;
        // Set before the build, because refreshSelectedPropertiesAsync compares against this id to
        // decide whether a page is still the one shown.
        dialog.currentPageId = id;
        dialog.buildPropertiesFor (id);
    }

    // The parent item takes ownership through addSubItem; the returned pointer is only for use
    // while the parent lives.
    TreeNode* addLeaf (const juce::String& text, const juce::String& leafId)
    {
        auto* node = new TreeNode (dialog, text, leafId, true);
        addSubItem (node);
        return node;
    }

private:
    PreferencesDialog& dialog;
    juce::String label, id;
    bool leaf;
};

namespace
{
struct Category
{
    const char* id;
    const char* label;
    // Pairs of page id and label, in the order the tree shows them.
    std::vector<std::pair<const char*, const char*>> leaves;
};

// The list is made on the first call and shared afterwards. It holds the labels untranslated; the
// constructor runs them through TRANS when it builds the tree, so the language in force at that
// moment decides the text.
const std::vector<Category>& categories()
{
    static const std::vector<Category> list{
        {"audioSettings",
         "Audio settings",
         {{"sampleRecording", "Sample recording"},
          {"midiRecording", "MIDI recording"},
          {"audioEngine", "Audio engine"}}},
        {"userInterface",
         "User interface",
         {{"theme", "Theme"},
          {"fonts", "Fonts"},
          {"display", "Display scaling"},
          {"focusDimming", "Focus dimming"},
          {"noteNaming", "Octave numbering"},
          {"titleBar", "Title bar"},
          {"pluginWindows", "Plugin windows"},
          {"knobs", "Knobs"}}},
        {"backupFolder", "Backup", {{"backupInterval", "Backup interval"}}},
        {"projectFolder", "Project", {{"projectProjectsFolder", "Projects folder"}}},
        {"languageFolder", "Language", {{"language", "Language"}}},
        {"browserFolder", "Browser", {{"browserAutoPreview", "Auto-preview"}}},
        {"arrangementFolder", "Arrangement", {{"arrangementInteraction", "Interaction"}}},
        {"pianoRollFolder", "Piano roll", {{"pianoRollInteraction", "Interaction"}, {"pianoRollDisplay", "Display"}}},
        {"remoteFolder", "Remote", {{"remoteBrowserUi", "Access"}}},
        {"updatesFolder", "Updates", {{"updateSettings", "Update settings"}}},
        {"keyboardFolder", "Keyboard", {{"keyboardPiano", "Keyboard piano"}}}};
    return list;
}

// Folders are opened from the top down, so the whole tree is unfolded when the dialog appears.
void openAll (juce::TreeViewItem& item)
{
    if (item.mightContainSubItems())
        item.setOpen (true);
    for (int i = 0; i < item.getNumSubItems(); ++i)
        openAll (*item.getSubItem (i));
}

// Keeps -1 and 0 as they are, caps positive counts at 32 and turns other negatives into -1. So 40
// gives 32, 8 stays 8 and -5 gives -1.
int normaliseWorkerCount (int n)
{
    return n == -1 || n == 0 ? n : n > 0 ? juce::jmin (n, 32) : -1;
}

// Only 16, 24 and 32 pass; anything else, such as 20 or 0, becomes 24.
int normaliseBitDepth (int bits)
{
    return bits == 16 || bits == 24 || bits == 32 ? bits : 24;
}

// The sign is told by the word and the number is shown without it: -12.5 gives "12.5 ms later" and
// 12.5 gives "12.5 ms earlier". Zero counts as earlier.
juce::String correctionText (double ms)
{
    return juce::String (std::abs (ms), 1) + " ms " + (ms < 0 ? TRANS ("later") : TRANS ("earlier"));
}
} // namespace

PreferencesDialog::PreferencesDialog (ThemeFileWatcher& watcher, Virodad::PreferenceSettings s)
    : themeWatcher (watcher), settings (std::move (s))
{
    // Stored settings may hold old or odd values, so they are brought into the accepted forms
    // before a page reads them. Only the dialog's copy changes here: no hook is called. A
    // focusDimPercent of 70 becomes 50, for example, and an unknown octave numbering becomes "C4".
    settings.sidebarColorMode = settings.sidebarColorMode.equalsIgnoreCase ("global") ? "Global" : "Individual";
    settings.typographyPreset = Virodad::normaliseFontFamilyKey (settings.typographyPreset);
    settings.themedDialogComboBoxTypographyPreset =
        Virodad::ThemedDialog::normaliseTypographyChoice (settings.themedDialogComboBoxTypographyPreset);
    settings.audioWorkerCountPreference = normaliseWorkerCount (settings.audioWorkerCountPreference);
    settings.recordingBitDepth = normaliseBitDepth (settings.recordingBitDepth);
    settings.focusDimPercent = juce::jlimit (0, 50, settings.focusDimPercent);
    if (settings.octaveNumbering != "C3" && settings.octaveNumbering != "C5")
        settings.octaveNumbering = "C4";
    settings.trackLaneTintStrength = juce::jlimit (0, 100, settings.trackLaneTintStrength);
    settings.playbackTimeFont = Virodad::resolveFontFamilyKey (settings.playbackTimeFont);

    languageValue = settings.language;
    octaveNumberingValue = settings.octaveNumbering;

    addAndMakeVisible (tree);
    addAndMakeVisible (title);
    addAndMakeVisible (panel);
    Virodad::ThemedDialog::styleLabel (title, 2);
    title.setBorderSize ({0, 8, 0, 0});
    tree.setRootItemVisible (false);
    tree.setIndentSize (14);
    Virodad::ThemedDialog::styleTreeView (tree);

    // The root is hidden and exists only to hold the folders. It is owned by the dialog, not by
    // the TreeView, while each folder and leaf belongs to its parent item.
    root = std::make_unique<TreeNode> (*this, "root", "root", false);
    for (const auto& c : categories())
    {
        auto* folder = new TreeNode (*this, TRANS (c.label), c.id, false);
        root->addSubItem (folder);
        for (const auto& [id, label] : c.leaves)
            folder->addLeaf (TRANS (label), id);
        // The shortcuts leaf exists only with a registry, the same condition under which the
        // editor is made below, so the leaf cannot be chosen without an editor to show.
        if (settings.shortcutRegistry != nullptr && juce::String (c.id) == "keyboardFolder")
            folder->addLeaf (TRANS ("Shortcuts"), "keyboardShortcuts");
    }
    if (settings.shortcutRegistry != nullptr)
    {
        shortcutsEditor = std::make_unique<Virodad::KeyboardShortcutsEditor> (*settings.shortcutRegistry);
        // Added hidden; resized still gives it bounds, so it is already in place when it is made
        // visible.
        addChildComponent (*shortcutsEditor);
    }
    tree.setRootItem (root.get());
    openAll (*root);
    // The tree must be filled by now, since the page is found by searching it. Selecting the leaf
    // also builds the first page.
    selectPage ("sampleRecording");
    setSize (width, height);
}

// Members die in reverse order of declaration, so root would go before tree and leave it with a
// dangling pointer; the tree lets go of it first. The panel's rows are likewise deleted here,
// while the settings and Values declared after the panel still exist.
PreferencesDialog::~PreferencesDialog()
{
    tree.setRootItem (nullptr);
    playheadRow = nullptr;
    panel.clear();
}

// Searches depth first and matches leaves only, so a folder id or an unknown id leaves the
// selection as it is. A leaf that is already selected gets no new notice from JUCE and its page is
// not rebuilt; refreshSelectedPropertiesAsync calls buildPropertiesFor directly for that case.
void PreferencesDialog::selectPage (const juce::String& pageId)
{
    std::function<juce::TreeViewItem*(juce::TreeViewItem&)> find = [&] (juce::TreeViewItem& item) -> juce::TreeViewItem*
    {
        if (item.getUniqueName() == pageId && !item.mightContainSubItems())
            return &item;
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* found = find (*item.getSubItem (i)))
                return found;
        return nullptr;
    };
    if (auto* leaf = find (*root))
        leaf->setSelected (true, true, juce::sendNotification);
}

// The safe pointers turn null when a row is deleted. Such entries are skipped, so an index into
// the result counts living rows only.
std::vector<juce::PropertyComponent*> PreferencesDialog::getRows() const
{
    std::vector<juce::PropertyComponent*> rows;
    for (const auto& r : shownRows)
        if (r != nullptr)
            rows.push_back (r.getComponent());
    return rows;
}

void PreferencesDialog::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

void PreferencesDialog::resized()
{
    auto inner = getLocalBounds();
    // The margin is 16 on each side, and the clamps keep sizes from going negative in a tiny
    // window. At 852 by 560 the inner area is 820 by 528; the tree takes 192 and the gap 12, which
    // leaves 616 for the right column.
    inner =
        juce::Rectangle<int> (16, 16, juce::jmax (0, inner.getWidth() - 32), juce::jmax (0, inner.getHeight() - 32));
    tree.setBounds (inner.removeFromLeft (juce::jmin (192, inner.getWidth())));
    inner.removeFromLeft (juce::jmin (12, inner.getWidth()));
    // The editor's bounds are set before the title and panel are placed, so it covers the whole
    // right column, title strip included.
    if (shortcutsEditor != nullptr)
        shortcutsEditor->setBounds (inner);
    Virodad::ThemedDialog::placeRowFromTop (inner, title, 22);
    panel.setBounds (inner);
}

// A page build replaces the rows, and the caller may still be running inside a callback of one of
// them, so the rebuild waits for a later message. By then the dialog may be gone, which the weak
// reference catches, or the user may be on another page, which then gets a repaint only.
void PreferencesDialog::refreshSelectedPropertiesAsync (const juce::String& pageId)
{
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PreferencesDialog> (this), pageId]
        {
            auto* dialog = safe.get();
            if (dialog == nullptr)
                return;
            if (dialog->currentPageId == pageId)
                dialog->buildPropertiesFor (pageId);
            else
                dialog->repaint();
        });
}

// The user offset is added to the automatic one with its sign: 10 automatic and -4 user give an
// effective "6.0 ms earlier". Without a provider the automatic part counts as 0.
juce::String PreferencesDialog::latencySummaryText() const
{
    const double automatic = outputLatencyMsProvider ? outputLatencyMsProvider() : 0.0;
    const double user = settings.midiRecordOffsetMs;
    return TRANS ("Automatic correction:") + " " + correctionText (automatic) + "\n" + TRANS ("User adjustment:") +
           " " + correctionText (user) + "\n" + TRANS ("Effective correction:") + " " +
           correctionText (automatic + user);
}

// Without a provider, or with an empty colour list, the accents stay as they are.
void PreferencesDialog::adoptAccentsFromTheme (const juce::String& themeName)
{
    if (!settings.themeColoursProvider)
        return;
    const auto colours = settings.themeColoursProvider (themeName);
    if (colours.empty())
        return;
    // With five colours the indices taken are 0, 4 and 2. With two, the middle index is 1, so the
    // third accent equals the second; with one, all three are the same.
    const juce::Colour candidates[]{colours.front(), colours.back(), colours[colours.size() / 2]};
    // The three arrays run in parallel: index i must mean the same accent in each.
    juce::Colour* stored[]{&settings.themePrimaryColor, &settings.themeSecondaryColor, &settings.themeTertiaryColor};
    std::function<void (const juce::Colour&)>* hooks[]{
        &settings.hooks.themePrimaryColor, &settings.hooks.themeSecondaryColor, &settings.hooks.themeTertiaryColor};
    bool changed = false;
    // Only accents that really differ are stored and reported, and the theme page is rebuilt once
    // after the loop rather than once per colour.
    for (int i = 0; i < 3; ++i)
        if (*stored[i] != candidates[i])
        {
            *stored[i] = candidates[i];
            changed = true;
            if (*hooks[i])
                (*hooks[i]) (candidates[i]);
        }
    if (changed)
        refreshSelectedPropertiesAsync ("theme");
}

// Each branch stores the cleaned value first and then calls its hook, if set, with the stored
// value. A value that matches no branch here goes on to the piano roll dispatcher.
void PreferencesDialog::valueChanged (juce::Value& value)
{
    // A notice of a value a page build set arrives later and is no edit.
    if (const auto echo = buildEchoes.find (&value.getValueSource()); echo != buildEchoes.end())
    {
        // An echo is used up by the first notice from its source. If the user edits before that
        // notice comes, the value no longer equals the echo and the notice is handled as an edit.
        const bool same = echo->second == value.getValue();
        buildEchoes.erase (echo);
        if (same)
            return;
    }
    auto& s = settings;
    auto& h = settings.hooks;
    // JUCE hands listeners a Value object that shares the source but need not be the member
    // itself, so sources are compared, not addresses.
    const auto is = [&value] (const juce::Value& member) { return value.refersToSameSourceAs (member); };
    const auto flag = [&] (const juce::Value& member, bool& stored, const std::function<void (bool)>& hook)
    {
        if (!is (member))
            return false;
        stored = (bool)value.getValue();
        if (hook)
            hook (stored);
        return true;
    };

    // flag returns true once it has handled its value, and the || chain stops there, so at most
    // one setting is changed per notice.
    if (flag (autoPreviewSamplesValue, s.autoPreviewSamples, h.autoPreviewSamples) ||
        flag (autoPreviewInstrumentsValue, s.autoPreviewInstruments, h.autoPreviewInstruments) ||
        flag (autoPreviewMidiValue, s.autoPreviewMidi, h.autoPreviewMidi) ||
        flag (autoPreviewTrackPresetsValue, s.autoPreviewTrackPresets, h.autoPreviewTrackPresets) ||
        flag (checkForUpdatesAtStartupValue, s.checkForUpdatesAtStartup, h.checkForUpdatesAtStartup) ||
        flag (useProjectAbsoluteColorsValue, s.useProjectAbsoluteColors, h.useProjectAbsoluteColors) ||
        flag (colorTrackHeadersValue, s.colorTrackHeaders, h.colorTrackHeaders) ||
        flag (showBackgroundLogoValue, s.showBackgroundLogo, h.showBackgroundLogo) ||
        flag (showFpsValue, s.showFps, h.showFps) || flag (knobValuePopupValue, s.knobValuePopup, h.knobValuePopup) ||
        flag (pluginWindowsDetachedValue, s.pluginWindowsDetached, h.pluginWindowsDetached) ||
        flag (clipLoopOnEdgeDragValue, s.clipLoopOnEdgeDrag, h.clipLoopOnEdgeDrag) ||
        flag (clipEdgeSnapValue, s.clipEdgeSnap, h.clipEdgeSnap) ||
        flag (clipAutoCrossfadeValue, s.clipAutoCrossfade, h.clipAutoCrossfade) ||
        flag (keyboardPianoEnabledValue, s.keyboardPianoEnabled, h.keyboardPianoEnabled))
        return;

    const auto text = value.getValue().toString();
    const auto number = (int)value.getValue();
    if (is (audioWorkerCountPreferenceValue))
    {
        s.audioWorkerCountPreference = normaliseWorkerCount (number);
        if (h.audioWorkerCountPreference)
            h.audioWorkerCountPreference (s.audioWorkerCountPreference);
    }
    else if (is (recordingBitDepthValue))
    {
        s.recordingBitDepth = normaliseBitDepth (number);
        if (h.recordingBitDepth)
            h.recordingBitDepth (s.recordingBitDepth);
    }
    else if (is (remoteAccessValue))
    {
        // Switching off leaves remoteAllowNetwork untouched, so the last reach is remembered:
        // "network" followed by "off" gives enabled false and network still true.
        s.remoteEnabled = text != "off";
        if (s.remoteEnabled)
            s.remoteAllowNetwork = text == "network";
        // The reach is reported before the on/off state, so a receiver that acts on being enabled
        // already has the new reach.
        if (h.remoteAllowNetwork)
            h.remoteAllowNetwork (s.remoteAllowNetwork);
        if (h.remoteEnabled)
            h.remoteEnabled (s.remoteEnabled);
        // The row pointers are null unless the Remote page's rows exist, so each is tested. The
        // address row needs its new networkAccess before refresh, which builds the text from it.
        if (portRow != nullptr)
            portRow->setEnabled (s.remoteEnabled);
        if (addressRow != nullptr)
        {
            addressRow->setEnabled (s.remoteEnabled);
            addressRow->networkAccess = s.remoteAllowNetwork;
            addressRow->refresh();
        }
        if (passwordRow != nullptr)
            passwordRow->setEnabled (s.remoteEnabled);
    }
    else if (is (languageValue))
    {
        s.language = text;
        if (h.language)
            h.language (s.language);
        Virodad::ThemedDialog::showMessage (
            TRANS ("Language"), TRANS ("Language will take effect after restarting the application."), this);
    }
    else if (is (releaseChannelValue))
    {
        s.releaseChannel = text;
        if (h.releaseChannel)
            h.releaseChannel (s.releaseChannel);
    }
    else if (is (octaveNumberingValue))
    {
        s.octaveNumbering = text;
        if (h.octaveNumbering)
            h.octaveNumbering (s.octaveNumbering);
    }
    else if (is (kbLayoutValue))
    {
        s.kbLayout = Virodad::keyboardLayoutFromText (text);
        if (h.kbLayout)
            h.kbLayout (s.kbLayout);
    }
    else if (is (playheadClickSeekModeValue))
    {
        // "Off" gives 0, "Anywhere" gives 2 and any other text gives 1, whatever the letter case.
        s.playheadClickSeekMode = text.equalsIgnoreCase ("Off") ? 0 : text.equalsIgnoreCase ("Anywhere") ? 2 : 1;
        if (h.playheadClickSeekMode)
            h.playheadClickSeekMode (s.playheadClickSeekMode);
    }
    else if (is (followPlayheadModeValue))
    {
        s.followPlayheadMode = Virodad::parseFollowPlayheadMode (text);
        if (h.followPlayheadMode)
            h.followPlayheadMode (s.followPlayheadMode);
    }
    else if (is (stopPlayheadModeValue))
    {
        s.stopPlayheadMode = Virodad::stopPlayheadModeFromText (text);
        if (h.stopPlayheadMode)
            h.stopPlayheadMode (s.stopPlayheadMode);
    }
    else
        dispatchPianoRollChange (value);
}

// Handles the piano roll values; one that matches nothing here is ignored. While
// pianoRollPageGuard is set, all of them are dropped.
void PreferencesDialog::dispatchPianoRollChange (juce::Value& value)
{
    if (pianoRollPageGuard)
        return;

    auto& p = settings.pianoRollInteraction;
    const auto text = value.getValue().toString();
    // The hook gets the whole interaction struct, not the single field, so the field must be
    // written before this is called.
    const auto report = [this]
    {
        if (settings.hooks.pianoRollInteraction)
            settings.hooks.pianoRollInteraction (settings.pianoRollInteraction);
    };
    if (value.refersToSameSourceAs (pianoRollPresetValue))
    {
        // "custom" only describes fields that were set one by one; there is nothing to apply, so
        // picking it changes and reports nothing.
        if (text == "custom")
            return;
        Virodad::applyPianoRollInteractionPreset (p, text);
        report();
        // The preset may have changed several fields at once, so the page is rebuilt to show them.
        refreshSelectedPropertiesAsync ("pianoRollInteraction");
        return;
    }
    const std::pair<juce::Value*, int32_t*> fields[]{{&defaultToolValue, &p.defaultTool},
                                                     {&bareClickEmptyValue, &p.bareClickEmpty},
                                                     {&dragEmptyValue, &p.dragEmpty},
                                                     {&doubleClickEmptyValue, &p.doubleClickEmpty},
                                                     {&doubleClickNoteValue, &p.doubleClickNote}};
    // Must stay in the same order as fields: the index found there picks the name given to the
    // parser.
    static const char* names[]{"defaultTool", "bareClickEmpty", "dragEmpty", "doubleClickEmpty", "doubleClickNote"};
    for (int i = 0; i < 5; ++i)
        if (value.refersToSameSourceAs (*fields[i].first))
        {
            *fields[i].second = Virodad::parsePianoRollFieldText (names[i], text, *fields[i].second);
            // A field edited by hand no longer has to fit the named preset, so the choice becomes
            // "custom" and the rebuild shows that in the preset row.
            p.activePreset = "custom";
            report();
            refreshSelectedPropertiesAsync ("pianoRollInteraction");
            return;
        }
    if (value.refersToSameSourceAs (momentaryPencilBValue))
    {
        p.momentaryPencilB = (bool)value.getValue() ? 1 : 0;
        p.activePreset = "custom";
        report();
        refreshSelectedPropertiesAsync ("pianoRollInteraction");
        return;
    }
    // These display switches do not touch activePreset, and no other row depends on them, so there
    // is no rebuild.
    const std::pair<juce::Value*, bool*> display[]{{&showVelocityLineValue, &p.showVelocityLine},
                                                   {&dimNotesByVelocityValue, &p.dimNotesByVelocity},
                                                   {&showNoteNamesValue, &p.showNoteNames}};
    for (const auto& [member, stored] : display)
        if (value.refersToSameSourceAs (*member))
        {
            *stored = (bool)value.getValue();
            report();
            return;
        }
}
