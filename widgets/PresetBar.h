#pragma once

#include "effects/editors/InternalEffectPresetManager.h"
#include "widgets/PresetNaming.h"
#include "widgets/ThemedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PresetBrowser;

// The combo id (1-based; 0 when nothing is selected) after a step among count
// entries, wrapping both ways; count must be at least 1.
int stepPresetComboId (int selectedId, int count, int step);

// The strip at the top of a built-in device panel: picks, steps through,
// stars, saves, deletes and browses that device's presets. It reads and
// writes preset files itself and talks to its owner only through the five
// callbacks below. Message thread only; every posted callback holds a safe
// pointer to the bar and does nothing once it is gone.
class PresetBar : public juce::Component
{
public:
    PresetBar (const juce::String& deviceTypeId, bool allowSaving);
    ~PresetBar() override;

    std::function<void (const juce::var&)> onLoadState;
    std::function<juce::var()> getCurrentState;
    std::function<void()> onPresetLoaded;
    std::function<juce::var()> getModulatorState;
    std::function<void (const juce::var&)> onLoadModulatorState;
    // Runs a preset's whole load (state, modulators, the loaded report), so an
    // owner can make it one undo step; unset, the load just runs.
    std::function<void (const std::function<void()>& load)> runPresetLoad;

    // The one-time "Init" load of the first rebuild that leaves nothing
    // selected; panels that load "Init" themselves clear it. A save clears it too.
    bool selectInitWhenEmpty = true;

    void loadSelectedPreset();
    bool selectPresetByName (const juce::String& name);
    juce::String getSelectedPresetName() const;
    void showPresetForState (const juce::String& name);
    void syncSelectionToState (const juce::String& name);
    void selectPresetFile (const juce::File& file);
    void selectPresetIndex (int index);
    void stepPreset (int delta);
    void showBrowser();
    void showSaveDialog();

    bool applyPresetState (const juce::var& preset);
    void savePreset (const juce::String& name, const juce::String& category);
    void handleFailedPresetLoad (const juce::File& file);
    juce::var wrapWithModulators (const juce::var& state) const;
    juce::File presetFileFor (const juce::String& name, const juce::String& category) const;
    int findPresetIndex (const juce::String& text) const;
    juce::String currentStateIdentity() const;
    static juce::String presetIdentityOfFile (const juce::File& file);
    void updateButtons();

    // The save form's check: the name's problem, the category's, or the Factory refusal.
    static Virodad::PresetNaming::FormProblem checkSave (const juce::String& name, const juce::String& category);

    const std::vector<InternalEffectPresetManager::PresetEntry>& getEntries() const noexcept { return entries; }
    const juce::StringArray& getFavourites() const noexcept { return favourites; }
    const InternalEffectPresetManager& getManager() const noexcept { return manager; }
    int getSelectedIndex() const;
    bool isStarred() const noexcept { return starred; }
    void toggleFavourite (const juce::String& file);
    void deleteSelectedPreset();

    juce::ComboBox& getCombo() noexcept { return combo; }
    juce::Button& getPreviousButton() noexcept { return previousButton; }
    juce::Button& getNextButton() noexcept { return nextButton; }
    juce::Button& getBrowseButton() noexcept { return browseButton; }
    juce::Button& getStarButton() noexcept { return starButton; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    juce::Button& getDeleteButton() noexcept { return deleteButton; }

    void resized() override;

    class PresetComboLF : public Virodad::ThemedControls::InstrumentComboBoxLF
    {
    public:
        juce::StringArray favouriteTexts;
        juce::String getPopupItemBadge (const juce::String& itemText) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    class StarButton : public juce::TextButton
    {
    public:
        bool starred = false;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

private:
    void comboChanged();
    // False when the file gave nothing (reported, the list rebuilt).
    bool choosePresetFromBrowser (const juce::File& file);
    void selectWithoutLoading (int itemId);
    void launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor);

    InternalEffectPresetManager manager;
    bool allowSaving;
    PresetComboLF comboLF;
    juce::ComboBox combo;
    int lastSeenId = 0;
    juce::TextButton previousButton{"<"}, nextButton{">"}, browseButton{juce::CharPointer_UTF8 ("\xe2\x98\xb0")};
    StarButton starButton;
    bool starred = false;
    juce::ImageButton saveButton, deleteButton;
    std::vector<InternalEffectPresetManager::PresetEntry> entries;
    juce::StringArray favourites;
    // Every box this bar opened: their contents read this bar's manager and
    // favourites, so each one closes with the bar, not only the latest.
    std::vector<juce::Component::SafePointer<juce::CallOutBox>> openBoxes;
    // The browsers among them, told of every change of the favourites.
    std::vector<juce::Component::SafePointer<PresetBrowser>> openBrowsers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
