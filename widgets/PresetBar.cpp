/*
 * Keeps a combo box, a star and a few buttons in step with the preset files of one device. The
 * shared state is entries, where entry i is combo item i + 1, so code that changes the files or
 * the favourites rebuilds both through loadSelectedPreset. A pick or a step changes the combo,
 * whose asynchronous change handler reads the file and hands it to applyPresetState; the browser's
 * picks and saves reach that same method directly. Moves that must not load anything go through
 * selectWithoutLoading or syncSelectionToState. An owner's callback may delete the bar, so code
 * that runs after one checks a SafePointer first.
 */
#include "widgets/PresetBar.h"
#include <algorithm>

#include "Common/AppLog.h"
#include "effects/editors/PresetFileReading.h"
#include "effects/eq/PresetFile.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/CallOutBoxes.h"
#include "widgets/PresetBrowser.h"
#include "widgets/PresetSavePopup.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>

namespace
{
constexpr int buttonWidth = 22, gap = 2;
const juce::String starOn = juce::CharPointer_UTF8 ("\xe2\x98\x85"), starOff = juce::CharPointer_UTF8 ("\xe2\x98\x86");

// Gives "Pad" without a category and "Bass/Pad" with one. The star badge is looked up by this
// exact text, and drawLabel cuts it at the last slash, so the three must agree on the format.
juce::String entryText (const InternalEffectPresetManager::PresetEntry& e)
{
    return e.category.isEmpty() ? e.name : e.category + "/" + e.name;
}

// One image serves all three states, at opacity 0.6 when idle, 0.9 under the mouse and 1.0 when
// pressed. A resource that is not found leaves the image null, and the button keeps its tooltip
// and click handler.
void setUpImageButton (juce::ImageButton& button, const char* resource, const juce::String& tooltip)
{
    int size = 0;
    juce::Image image;
    if (const auto* data = BinaryData::getBinaryResource (resource, size); data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
    button.setImages (false, true, true, image, 0.6f, {}, image, 0.9f, {}, image, 1.0f, {});
    button.setTooltip (tooltip);
}

void setUpTextButton (juce::TextButton& button, const juce::String& tooltip)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e1e22));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffaaaaaa));
    button.setTooltip (tooltip);
}
} // namespace

PresetBar::PresetBar (const juce::String& deviceTypeId, bool saving) : manager{deviceTypeId}, allowSaving (saving)
{
    combo.setLookAndFeel (&comboLF);
    combo.setTooltip ("Load a preset.");
    combo.onChange = [this] { comboChanged(); };
    addAndMakeVisible (combo);

    setUpTextButton (previousButton, "Load the previous preset.");
    setUpTextButton (nextButton, "Load the next preset.");
    setUpTextButton (browseButton, "Browse all presets.");
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    browseButton.onClick = [this] { showBrowser(); };
    starButton.setButtonText (starOff);
    starButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    starButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffaaaaaa));
    starButton.onClick = [this]
    {
        if (const auto i = getSelectedIndex(); i >= 0)
            toggleFavourite (entries[(size_t)i].file);
    };
    for (auto* b : {&previousButton, &browseButton, &nextButton})
        addAndMakeVisible (*b);
    addAndMakeVisible (starButton);

    setUpImageButton (saveButton, "save_png", "Save preset");
    setUpImageButton (deleteButton, "delete_png", "Delete the preset that is loaded.");
    saveButton.onClick = [this] { showSaveDialog(); };
    deleteButton.onClick = [this] { deleteSelectedPreset(); };
    if (allowSaving)
    {
        addAndMakeVisible (saveButton);
        addAndMakeVisible (deleteButton);
    }

    // The favourites must be read before the list is built, because they decide its order.
    // onLoadState cannot be set yet, so this first rebuild loads no "Init"; that waits for a later
    // rebuild.
    favourites = Virodad::readPresetFavourites (manager);
    loadSelectedPreset();
}

PresetBar::~PresetBar()
{
    for (auto& open : openBoxes)
        if (auto* box = open.getComponent())
        {
            // dismiss() closes the box asynchronously, so it is hidden first and disappears at
            // once.
            box->setVisible (false);
            box->dismiss();
        }
    // The combo holds a bare pointer to comboLF and has to let go of it before the look-and-feel
    // is destroyed.
    combo.setLookAndFeel (nullptr);
}

// Turns the combo's 1-based id into an index into entries, or -1. The range check also covers the
// "(no presets)" item: it has id 1 while entries is empty, so it gives -1.
int PresetBar::getSelectedIndex() const
{
    const auto id = combo.getSelectedId();
    return id >= 1 && id <= (int)entries.size() ? id - 1 : -1;
}

// Reads the preset files again and refills the combo, keeping the selection without loading its
// preset. The one load it can start is the "Init" at the end. It replaces entries, so indexes and
// references taken from them earlier are no longer valid afterwards.
void PresetBar::loadSelectedPreset()
{
    const auto selected = getSelectedIndex();
    // The file is remembered rather than the index, because a new favourite or a deleted file
    // shifts the positions.
    const auto remembered = selected >= 0 ? entries[(size_t)selected].file : juce::String();

    entries = listInternalEffectPresetFiles (manager);
    // Favourites move to the front, and the stable partition keeps the listed order inside both
    // groups.
    std::stable_partition (entries.begin(), entries.end(),
                           [this] (const auto& e) { return favourites.contains (e.file); });

    combo.clear (juce::dontSendNotification);
    comboLF.favouriteTexts.clear();
    bool anyFavourite = false, firstOther = true;
    juce::String lastCategory;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto text = entryText (e);
        if (favourites.contains (e.file))
        {
            comboLF.favouriteTexts.add (text);
            anyFavourite = true;
        }
        else
        {
            // A separator goes between the favourites and the rest, and before each change of
            // category. With one favourite followed by B, X/C and X/D, the lines fall before B and
            // before X/C, but not before X/D.
            if ((firstOther && anyFavourite) || (e.category.isNotEmpty() && e.category != lastCategory))
                combo.addSeparator();
            firstOther = false;
            if (e.category.isNotEmpty())
                lastCategory = e.category;
        }
        combo.addItem (text, (int)i + 1);
    }
    if (entries.empty())
        combo.addItem ("(no presets)", 1);

    // If the remembered file is gone, nothing is selected and the id stays 0.
    if (remembered.isNotEmpty())
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].file.equalsIgnoreCase (remembered))
            {
                combo.setSelectedId ((int)i + 1, juce::dontSendNotification);
                break;
            }
    lastSeenId = combo.getSelectedId();
    repaint();
    updateButtons();

    if (selectInitWhenEmpty && onLoadState && getSelectedIndex() < 0)
    {
        // Cleared before the load, so that a rebuild started from inside the owner's callbacks
        // cannot load "Init" a second time.
        selectInitWhenEmpty = false;
        selectPresetByName ("Init");
    }
}

// Moves the combo silently. Recording the id in lastSeenId marks the change as handled, so
// syncSelectionToState does not mistake it for a pick still waiting for its handler.
void PresetBar::selectWithoutLoading (int itemId)
{
    combo.setSelectedId (itemId, juce::dontSendNotification);
    lastSeenId = combo.getSelectedId();
    updateButtons();
}

// Selects and loads the first entry with this name. It returns false if no owner takes states, no
// entry fits or the file cannot be read; in the last case the combo has already moved to that
// entry.
bool PresetBar::selectPresetByName (const juce::String& name)
{
    if (!onLoadState)
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        // Only top-level and Factory presets count, so a preset called "Init" in one of the user's
        // own categories is passed over.
        if (e.name != name || !(e.category.isEmpty() || Virodad::isFactoryPresetCategory (e.category)))
            continue;
        const auto file = e.file;
        selectWithoutLoading ((int)i + 1);
        const auto preset = Virodad::readPresetFile (juce::File (file));
        return !preset.isVoid() && applyPresetState (preset);
    }
    return false;
}

// The "(no presets)" text comes back whenever nothing is selected, also when the list has entries.
juce::String PresetBar::getSelectedPresetName() const
{
    const auto i = getSelectedIndex();
    return i >= 0 ? entries[(size_t)i].name : juce::String ("(no presets)");
}

// Unlike syncSelectionToState, a name that is not found leaves the selection as it is.
void PresetBar::showPresetForState (const juce::String& name)
{
    if (const auto i = findPresetIndex (name); i >= 0)
        selectWithoutLoading (i + 1);
}

// Makes the combo follow the name of a state that is already loaded, without loading anything. An
// unknown or empty name clears the selection.
void PresetBar::syncSelectionToState (const juce::String& name)
{
    // A pick of the user's whose change handler is still on its way wins.
    if (combo.getSelectedId() != lastSeenId)
        return;
    const auto i = findPresetIndex (name);
    if (i < 0)
    {
        if (combo.getSelectedId() != 0)
        {
            combo.setSelectedId (0, juce::dontSendNotification);
            lastSeenId = 0;
        }
    }
    else if (combo.getSelectedId() != i + 1)
    {
        combo.setSelectedId (i + 1, juce::dontSendNotification);
        lastSeenId = combo.getSelectedId();
    }
    updateButtons();
}

void PresetBar::selectPresetFile (const juce::File& file)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (juce::File (entries[i].file) == file)
        {
            selectWithoutLoading ((int)i + 1);
            return;
        }
}

// Loads through the change handler, which runs later on the message thread; the combo shows the
// new entry at once. Indexes out of range are ignored.
void PresetBar::selectPresetIndex (int index)
{
    if (index >= 0 && index < (int)entries.size())
        combo.setSelectedId (index + 1, juce::sendNotificationAsync);
}

// Steps from the id the combo shows now, so quick clicks move on from each other even while the
// load of an earlier one is still pending.
void PresetBar::stepPreset (int delta)
{
    const auto n = (int)entries.size();
    if (n == 0)
        return;
    combo.setSelectedId (stepPresetComboId (combo.getSelectedId(), n, delta), juce::sendNotificationAsync);
}

int stepPresetComboId (int selectedId, int count, int step)
{
    jassert (count >= 1);
    // Works on the 0-based position, selectedId - 1, and adds 1 at the end. With 5 entries, id 5
    // and step 1 give 10 % 5 + 1 = 1, and id 1 and step -1 give 4 % 5 + 1 = 5. The second "+
    // count" brings a remainder back above zero when a large negative step makes it negative. Id 0
    // with step 1 gives 1.
    return (((selectedId + count + step - 1) % count) + count) % count + 1;
}

void PresetBar::comboChanged()
{
    // From here on the pick counts as handled, and syncSelectionToState may move the combo again.
    lastSeenId = combo.getSelectedId();
    const auto i = getSelectedIndex();
    if (i < 0)
        return;
    // The path is copied out of entries because a failed load rebuilds that vector while the file
    // is still in use.
    const juce::File file (entries[(size_t)i].file);
    const juce::Component::SafePointer<PresetBar> self (this);
    const auto preset = Virodad::readPresetFile (file);
    if (preset.isVoid())
        handleFailedPresetLoad (file);
    else
        applyPresetState (preset);
    if (self != nullptr)
        updateButtons();
}

// Hands a preset to the owner in a fixed order: device state, modulators, then the loaded report.
// False means nothing was passed on, because the preset was void or onLoadState is unset. True is
// also returned when a callback deleted the bar, so callers check their own SafePointer before
// touching members.
bool PresetBar::applyPresetState (const juce::var& preset)
{
    if (preset.isVoid() || !onLoadState)
        return false;
    const juce::Component::SafePointer<PresetBar> self (this);
    // Copies: the owner may delete the bar (and its callbacks) from inside one.
    const auto load = onLoadState;
    // Captures this method's locals by reference, so runPresetLoad has to call it before it
    // returns and must not keep it for later. The bar is checked after each callback because the
    // next one is read from a member.
    const auto whole = [&] {
        load (Virodad::presetStateForDevice (preset));
        if (self == nullptr)
            return;
        if (const auto loadModulators = onLoadModulatorState)
        {
            // Stays void unless the file has both "device" and "modulators". The owner is still
            // called with the void value, so it learns that this preset brings no modulators.
            juce::var modulators;
            if (auto* o = preset.getDynamicObject(); o != nullptr && o->hasProperty ("device") && o->hasProperty ("modulators"))
                modulators = o->getProperty ("modulators");
            loadModulators (modulators);
            if (self == nullptr)
                return;
        }
        if (const auto loaded = onPresetLoaded)
            loaded();
    };
    if (const auto run = runPresetLoad)
        run (whole);
    else
        whole();
    return true;
}

// Logs the failure, rebuilds the list and tells the user which of two cases it was: the file is
// missing, or it is there but gave no preset.
void PresetBar::handleFailedPresetLoad (const juce::File& file)
{
    const bool exists = file.exists();
    Virodad::AppLog::write ("Preset load failed (" + juce::String (exists ? "unreadable" : "file missing")
                            + "): " + file.getFullPathName());
    loadSelectedPreset();
    const auto reason = exists
                            ? juce::String ("This preset's file could not be read. It may be damaged, or not a preset file.")
                            : juce::String ("This preset's file is not there any more. It was moved, renamed or deleted "
                                            "after the preset list was built.");
    const auto text = file.getFileNameWithoutExtension() + "\n\n" + reason + "\n\n" + file.getFullPathName() + "\n\n"
                      + "The preset list has been refreshed.";
    // The message is posted so that the dialog opens after the current handler has returned. It
    // captures the finished text and not the bar, so it appears even if the bar is gone by then.
    juce::MessageManager::callAsync ([text] { Virodad::ThemedDialog::showMessage ("Preset Not Loaded", text, nullptr); });
}

// Builds the content of a preset file. Without modulators (no callback, a void value or an empty
// array) the state is stored bare; otherwise it becomes an object with "device" and "modulators",
// the two properties applyPresetState looks for.
juce::var PresetBar::wrapWithModulators (const juce::var& state) const
{
    if (getModulatorState)
    {
        const auto modulators = getModulatorState();
        if (!modulators.isVoid() && !(modulators.isArray() && modulators.size() == 0))
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("device", state);
            o->setProperty ("modulators", modulators);
            return juce::var (o);
        }
    }
    return state;
}

juce::File PresetBar::presetFileFor (const juce::String& name, const juce::String& category) const
{
    return Virodad::presetFileFor (manager, name, category);
}

// Writes the current state, selects the new file and then loads it back, so the owner ends up with
// what the file holds. It replaces an existing file without asking; showSaveDialog asks
// beforehand. A refused or failed write is logged and changes neither list nor selection.
void PresetBar::savePreset (const juce::String& name, const juce::String& category)
{
    if (!getCurrentState)
        return;
    if (Virodad::isFactoryPresetCategory (category))
    {
        Virodad::AppLog::write ("Preset save refused: the Factory folder is overwritten by app updates (" + category
                                + "/" + name + ")");
        return;
    }
    const auto content = wrapWithModulators (getCurrentState());
    if (const auto error = Virodad::writePresetFile (manager.typeId, name, category, content); error.isNotEmpty())
    {
        Virodad::AppLog::write ("Preset save failed: " + error);
        return;
    }
    // Must come before the rebuild, which could otherwise load "Init" over the state just saved.
    selectInitWhenEmpty = false;
    loadSelectedPreset();
    const auto file = presetFileFor (name, category);
    selectPresetFile (file);
    const juce::Component::SafePointer<PresetBar> self (this);
    // applyPresetState reports the load itself when it succeeds. If it returned false, the save is
    // still reported here, provided the bar exists.
    if (!applyPresetState (Virodad::readPresetFile (file)) && self != nullptr)
        if (const auto loaded = onPresetLoaded)
            loaded();
}

// Finds the entry for a name that may carry its category, or returns -1. When several entries
// share the name, the selected one wins, then one whose file matches the current state, then the
// first in list order, where favourites lead.
int PresetBar::findPresetIndex (const juce::String& text) const
{
    if (text.isEmpty() || entries.empty())
        return -1;
    // Splits at the last slash because categories can be nested: "Bass/Deep/Pad" is looked up as
    // name "Pad" in category "Bass/Deep". Without an exact match, the whole text is tried as a
    // plain name below.
    if (const auto slash = text.lastIndexOfChar ('/'); slash > 0)
    {
        const auto category = text.substring (0, slash), name = text.substring (slash + 1);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name && entries[i].category == category)
                return (int)i;
    }
    std::vector<int> matches;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == text)
            matches.push_back ((int)i);
    if (matches.empty())
        return -1;
    if (matches.size() == 1)
        return matches.front();
    if (const auto selected = getSelectedIndex();
        std::find (matches.begin(), matches.end(), selected) != matches.end())
        return selected;
    // Reads the files of the candidates, which is why it comes after the cheaper tests.
    if (const auto identity = currentStateIdentity(); identity.isNotEmpty())
        for (const auto m : matches)
            if (presetIdentityOfFile (juce::File (entries[(size_t)m].file)) == identity)
                return m;
    return matches.front();
}

// Gives the current state as text that can be compared with presetIdentityOfFile. An empty result
// means there is no state to compare.
juce::String PresetBar::currentStateIdentity() const
{
    if (!getCurrentState)
        return {};
    const auto state = getCurrentState();
    if (state.isVoid())
        return {};
    // The text has to match presetFileComparisonText character by character, so the single-line
    // layout and the 15 decimal places are part of the comparison.
    return juce::JSON::toString (wrapWithModulators (Virodad::stripPresetMetadata (state)), true, 15);
}

juce::String PresetBar::presetIdentityOfFile (const juce::File& file)
{
    return Virodad::presetFileComparisonText (Virodad::readPresetFile (file));
}

// Brings the delete button and the star in line with the selection. It has to run after each
// change of selection, of entries or of favourites, since silent combo changes do not reach
// comboChanged.
void PresetBar::updateButtons()
{
    const auto i = getSelectedIndex();
    if (allowSaving)
    {
        const bool deletable = i >= 0 && !Virodad::isFactoryPresetCategory (entries[(size_t)i].category);
        deleteButton.setEnabled (deletable);
        deleteButton.setAlpha (deletable ? 1.0f : 0.3f);
    }
    const bool nowStarred = i >= 0 && favourites.contains (entries[(size_t)i].file);
    if (nowStarred != starred)
    {
        starred = nowStarred;
        // The button keeps its own copy of the flag because its paintButton picks the colour from
        // it.
        starButton.starred = nowStarred;
        starButton.repaint();
    }
    starButton.setButtonText (nowStarred ? starOn : starOff);
}

// The star button passes a reference into entries, so file must not be read after
// loadSelectedPreset has replaced them.
void PresetBar::toggleFavourite (const juce::String& file)
{
    if (favourites.contains (file))
        favourites.removeString (file);
    else
        favourites.add (file);
    Virodad::writePresetFavourites (manager, favourites);
    // Open browsers hold their own list of favourites and are told here; entries whose browser has
    // closed are null and skipped.
    for (auto& browser : openBrowsers)
        if (browser != nullptr)
            browser->setFavourites (favourites);
    loadSelectedPreset();
    updateButtons();
    repaint();
}

// Deletes without asking. Factory presets are refused here too, not just by the disabled button.
// Afterwards the rebuild no longer finds the file, so the selection is empty.
void PresetBar::deleteSelectedPreset()
{
    const auto i = getSelectedIndex();
    if (!allowSaving || i < 0 || Virodad::isFactoryPresetCategory (entries[(size_t)i].category))
        return;
    juce::File (entries[(size_t)i].file).deleteFile();
    loadSelectedPreset();
}

Virodad::PresetNaming::FormProblem PresetBar::checkSave (const juce::String& name, const juce::String& category)
{
    using Virodad::PresetNaming::FormProblem;
    if (const auto p = Virodad::validateFileNameComponent (name); p.code != 0)
        return {Virodad::PresetNaming::describeForUser (p, false), FormProblem::Field::name};
    if (const auto p = Virodad::validateCategoryPath (category); p.code != 0)
        return {Virodad::PresetNaming::describeForUser (p, true), FormProblem::Field::category};
    if (Virodad::isFactoryPresetCategory (category))
        return {"Presets cannot be saved to the Factory folder: a future software update ships that folder again and "
                "would overwrite your preset without warning.\nChoose another category, or leave it empty to save the "
                "preset at the top level.",
                FormProblem::Field::category};
    return {};
}

// Starts the form with the selected preset's name and category, so saving again under the same
// name takes one step. Existing categories are offered in sorted order.
void PresetBar::showSaveDialog()
{
    juce::String name, category;
    if (const auto i = getSelectedIndex(); i >= 0)
    {
        name = entries[(size_t)i].name;
        // Saving to Factory is refused, so a copy of a Factory preset starts at the top level.
        category = Virodad::isFactoryPresetCategory (entries[(size_t)i].category) ? juce::String()
                                                                                   : entries[(size_t)i].category;
    }
    juce::StringArray categories;
    for (const auto& e : entries)
        if (e.category.isNotEmpty())
            categories.addIfNotAlreadyThere (e.category);
    categories.sort (true);

    auto popup = std::make_unique<PresetSavePopup> (name, category, categories);
    popup->validate = [] (const juce::String& n, const juce::String& c) { return checkSave (n, c); };
    const juce::Component::SafePointer<PresetBar> self (this);
    popup->onSave = [self] (const juce::String& n, const juce::String& c)
    {
        if (self == nullptr)
            return;
        if (!self->presetFileFor (n, c).existsAsFile())
        {
            self->savePreset (n, c);
            return;
        }
        const auto shown = c.isEmpty() ? n : c + "/" + n;
        // The question is posted, so it opens after the popup's save callback has returned. Name
        // and category travel by value because the popup may be closed by the time the user
        // answers.
        juce::MessageManager::callAsync (
            [self, n, c, shown]
            {
                Virodad::ThemedDialog::showOkCancelUnparented (
                    "Preset Exists", shown + "\n\n" + "This preset already exists. Overwrite it?",
                    [self, n, c] (bool ok)
                    {
                        if (ok && self != nullptr)
                            self->savePreset (n, c);
                    },
                    "Overwrite");
            });
    };
    launchCallOut (std::move (popup), saveButton);
}

// The browser gets callbacks that act on the bar, and is listed in openBrowsers so that
// toggleFavourite can reach it. These callbacks hold safe pointers, since the browser or the bar
// can go away while one runs.
void PresetBar::showBrowser()
{
    auto browser = std::make_unique<PresetBrowser> (manager, favourites);
    const juce::Component::SafePointer<PresetBar> self (this);
    auto* raw = browser.get();
    const juce::Component::SafePointer<PresetBrowser> browserRef (raw);
    browser->onPresetChosen = [self, browserRef] (const juce::File& file)
    {
        if (self == nullptr)
            return;
        // A file that gave nothing may be gone or damaged: the browser reads the folder again.
        if (!self->choosePresetFromBrowser (file) && self != nullptr && browserRef != nullptr)
            browserRef->refresh();
    };
    browser->onDeletePreset = [self] (const juce::File& file)
    {
        if (self == nullptr)
            return;
        file.deleteFile();
        self->loadSelectedPreset();
    };
    browser->onToggleFavourite = [self] (const juce::File& file)
    {
        if (self != nullptr)
            self->toggleFavourite (file.getFullPathName());
    };
    openBrowsers.erase (std::remove (openBrowsers.begin(), openBrowsers.end(), nullptr), openBrowsers.end());
    openBrowsers.emplace_back (raw);
    launchCallOut (std::move (browser), browseButton);
}

// Loads straight away instead of through the combo's handler, so picking the preset that is
// already selected loads it again. The result tells whether the file could be read, not whether an
// owner took the state.
bool PresetBar::choosePresetFromBrowser (const juce::File& file)
{
    selectPresetFile (file);
    const auto preset = Virodad::readPresetFile (file);
    if (preset.isVoid())
    {
        handleFailedPresetLoad (file);
        return false;
    }
    const juce::Component::SafePointer<PresetBar> self (this);
    if (applyPresetState (preset) && self != nullptr)
    {
        // The owner's callbacks may have changed the files or the selection, so the list is
        // rebuilt and the chosen file selected again.
        loadSelectedPreset();
        selectPresetFile (file);
    }
    return true;
}

// Takes over the content. If the anchor is not on screen no box opens, and the content is
// destroyed on return. Boxes that have closed are dropped from openBoxes before the new one is
// added.
void PresetBar::launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor)
{
    if (!anchor.isShowing())
        return;
    auto& box = Virodad::launchAnchoredCallOut (std::move (content), anchor.getScreenBounds(), nullptr, 12.0f);
    openBoxes.erase (std::remove_if (openBoxes.begin(), openBoxes.end(), [] (const auto& b) { return b == nullptr; }),
                     openBoxes.end());
    openBoxes.emplace_back (&box);
}

// Buttons take fixed widths from both ends and the combo gets the rest. At a width of 300 that is
// 300 - 48 - 96 = 156 with the save and delete buttons, and 204 without them.
void PresetBar::resized()
{
    auto area = getLocalBounds();
    previousButton.setBounds (area.removeFromLeft (buttonWidth));
    area.removeFromLeft (gap);
    browseButton.setBounds (area.removeFromLeft (buttonWidth));
    area.removeFromLeft (gap);
    if (allowSaving)
    {
        deleteButton.setBounds (area.removeFromRight (buttonWidth));
        area.removeFromRight (gap);
        saveButton.setBounds (area.removeFromRight (buttonWidth));
        area.removeFromRight (gap);
    }
    starButton.setBounds (area.removeFromRight (buttonWidth));
    area.removeFromRight (gap);
    nextButton.setBounds (area.removeFromRight (buttonWidth));
    area.removeFromRight (gap);
    combo.setBounds (area);
}

juce::String PresetBar::PresetComboLF::getPopupItemBadge (const juce::String& itemText)
{
    return favouriteTexts.contains (itemText) ? starOn : juce::String();
}

// Shows just the preset's name when the full text is too wide: "Bass/Deep/Pad" becomes "Pad". Text
// that fits, is being edited or has no name after its slash goes to the base class.
void PresetBar::PresetComboLF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto text = label.getText();
    const auto slash = text.lastIndexOfChar ('/');
    const auto font = getLabelFont (label);
    const auto border = getLabelBorderSize (label);
    const bool shorten = !label.isBeingEdited() && slash > 0 && slash < text.length() - 1
                         && font.getStringWidthFloat (text) > (float)(label.getWidth() - border.getLeftAndRight());
    if (!shorten)
    {
        InstrumentComboBoxLF::drawLabel (g, label);
        return;
    }
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    const auto area = border.subtractedFrom (label.getLocalBounds());
    // The number of lines is how often the font height fits into the area, but at least one, so a
    // very low label still shows its text.
    g.drawFittedText (text.substring (slash + 1), area, label.getJustificationType(),
                      juce::jmax (1, (int)((float)area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

void PresetBar::StarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);
    // The star grows with the button between 11 and 18: a height of 22 gives 17.6.
    const auto height = juce::jlimit (11.0f, 18.0f, 0.8f * (float)getHeight());
    g.setFont (lf.getTextButtonFont (*this, getHeight()).withHeight (height));
    const auto colour = starred ? ThemePalette::instance().accent.primary : findColour (juce::TextButton::textColourOffId);
    g.setColour (colour.withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
