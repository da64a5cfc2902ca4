#pragma once

#include "dialogs/preferences/ColourRows.h"
#include "dialogs/preferences/PreferenceItems.h"
#include "dialogs/preferences/PreferenceRows.h"
#include "dialogs/preferences/RemoteRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ThemeFileWatcher;

namespace Virodad
{
class KeyboardShortcutsEditor;
}

// The content of the "Preferences" window: a category tree on the left, the
// chosen page's rows on the right. It holds its own copy of every value and
// the forwarders to the shell's hooks; each change goes out at once, there is
// no OK or Cancel. Message thread.
class PreferencesDialog : public juce::Component, private juce::Value::Listener
{
public:
    using ThemedChoicePropertyComponent = Virodad::PreferenceRows::ThemedChoicePropertyComponent;
    using ThemedBooleanPropertyComponent = Virodad::PreferenceRows::ThemedBooleanPropertyComponent;
    using PreferencesNotePropertyComponent = Virodad::PreferenceRows::PreferencesNotePropertyComponent;
    using AssistantApiTokenPropertyComponent = Virodad::PreferenceRows::AssistantApiTokenPropertyComponent;
    using BackupIntervalPropertyComponent = Virodad::PreferenceRows::BackupIntervalPropertyComponent;
    using ClipContentColorPropertyComponent = Virodad::PreferenceRows::ClipContentColorPropertyComponent;
    using FocusDimPropertyComponent = Virodad::PreferenceRows::FocusDimPropertyComponent;
    using MidiRecordOffsetPropertyComponent = Virodad::PreferenceRows::MidiRecordOffsetPropertyComponent;
    using PlaybackTimeFontPropertyComponent = Virodad::PreferenceRows::PlaybackTimeFontPropertyComponent;
    using PlayheadColorPropertyComponent = Virodad::PreferenceRows::PlayheadColorPropertyComponent;
    using ProjectsFolderPropertyComponent = Virodad::PreferenceRows::ProjectsFolderPropertyComponent;
    using SidebarColorModePropertyComponent = Virodad::PreferenceRows::SidebarColorModePropertyComponent;
    using ThemeAccentColorPropertyComponent = Virodad::PreferenceRows::ThemeAccentColorPropertyComponent;
    using ThemeGradientPreviewPropertyComponent = Virodad::PreferenceRows::ThemeGradientPreviewPropertyComponent;
    using ThemePropertyComponent = Virodad::PreferenceRows::ThemePropertyComponent;
    using TrackLaneTintPropertyComponent = Virodad::PreferenceRows::TrackLaneTintPropertyComponent;
    using TrackMixerColorThemePropertyComponent = Virodad::PreferenceRows::TrackMixerColorThemePropertyComponent;
    using TypographyPresetPropertyComponent = Virodad::PreferenceRows::TypographyPresetPropertyComponent;
    using UiScalePropertyComponent = Virodad::PreferenceRows::UiScalePropertyComponent;
    using WebServerPasswordPropertyComponent = Virodad::PreferenceRows::WebServerPasswordPropertyComponent;
    using WebServerPortPropertyComponent = Virodad::PreferenceRows::WebServerPortPropertyComponent;
    using WebServerUrlPropertyComponent = Virodad::PreferenceRows::WebServerUrlPropertyComponent;

    PreferencesDialog (ThemeFileWatcher& themeWatcher, Virodad::PreferenceSettings settings);
    ~PreferencesDialog() override;

    // Set by the controller; the MIDI recording note's automatic correction.
    std::function<double()> outputLatencyMsProvider;

    // Empties the list and fills it with the rows of the page (none for an unknown id).
    void buildPropertiesFor (const juce::String& pageId);
    // Selects the page's leaf in the tree, which builds it.
    void selectPage (const juce::String& pageId);
    const juce::String& getCurrentPageId() const noexcept { return currentPageId; }

    const Virodad::PreferenceSettings& getSettings() const noexcept { return settings; }
    juce::TreeView& getTree() noexcept { return tree; }
    juce::Label& getTitleLabel() noexcept { return title; }
    juce::PropertyPanel& getPanel() noexcept { return panel; }
    // Only when the settings gave a shortcut registry.
    Virodad::KeyboardShortcutsEditor* getShortcutsEditor() const noexcept { return shortcutsEditor.get(); }
    // The rows of the page now shown, in order (for tests and tours).
    std::vector<juce::PropertyComponent*> getRows() const;
    // Only tests call it: they pick a row of the shown page by its type.
    template <typename Row> Row* findRow (int index = 0) const
    {
        for (auto* r : getRows())
            if (auto* typed = dynamic_cast<Row*> (r))
                if (index-- == 0)
                    return typed;
        return nullptr;
    }
    int getPageBuildCount() const noexcept { return pageBuilds; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int width = 852, height = 560;

private:
    class TreeNode;
    friend class TreeNode;

    // The MIDI page's note: the automatic, user and effective corrections.
    juce::String latencySummaryText() const;
    // A colour theme's first, last and middle colours become the three accents.
    void adoptAccentsFromTheme (const juce::String& themeName);

    void valueChanged (juce::Value&) override;
    void refreshSelectedPropertiesAsync (const juce::String& pageId);
    void dispatchPianoRollChange (juce::Value& value);

    // Page builder (PreferencePages.cpp).
    using Rows = juce::Array<juce::PropertyComponent*>;
    void bind (juce::Value& value, const juce::var& current);
    void addChoice (Rows&, juce::Value&, const juce::var& current, const juce::String& label,
                    const juce::StringArray& choices, const juce::Array<juce::var>& values, const juce::String& help);
    void addBoolean (Rows&, juce::Value&, bool current, const juce::String& label, const juce::String& button,
                     const juce::String& help);
    void addNote (Rows&, const juce::String& text, int height, std::function<juce::String()> provider = {});
    static void addRow (Rows&, juce::PropertyComponent* row, const juce::String& help);
    void addThemeAccentColourRow (Rows&, const juce::String& label, juce::Colour Virodad::PreferenceSettings::*colour,
                                  std::function<void (const juce::Colour&)> Virodad::PreferenceHooks::*hook, int slot);
    void buildAudioPage (const juce::String& id, Rows&);
    void buildAppearancePage (const juce::String& id, Rows&);
    void buildEditingPage (const juce::String& id, Rows&);
    void buildRemotePage (const juce::String& id, Rows&);
    std::vector<juce::Colour> themeColours() const;

    juce::TreeView tree;
    juce::Label title;
    juce::PropertyPanel panel;
    std::unique_ptr<TreeNode> root;
    std::unique_ptr<Virodad::KeyboardShortcutsEditor> shortcutsEditor;
    juce::String currentPageId{"sampleRecording"};
    ThemeFileWatcher& themeWatcher;
    Virodad::PreferenceSettings settings;

    juce::Value recordingBitDepthValue, languageValue, openAiApiTokenValue, autoPreviewSamplesValue,
        autoPreviewInstrumentsValue, autoPreviewMidiValue, autoPreviewTrackPresetsValue,
        audioWorkerCountPreferenceValue, remoteAccessValue, checkForUpdatesAtStartupValue, releaseChannelValue,
        useProjectAbsoluteColorsValue, colorTrackHeadersValue, showBackgroundLogoValue, octaveNumberingValue,
        showFpsValue, knobValuePopupValue, pluginWindowsDetachedValue, clipLoopOnEdgeDragValue, clipEdgeSnapValue,
        clipAutoCrossfadeValue, pianoRollPresetValue, defaultToolValue, bareClickEmptyValue, dragEmptyValue,
        momentaryPencilBValue, doubleClickEmptyValue, doubleClickNoteValue, showVelocityLineValue,
        dimNotesByVelocityValue, showNoteNamesValue, playheadClickSeekModeValue, followPlayheadModeValue,
        stopPlayheadModeValue, keyboardPianoEnabledValue, kbLayoutValue;

    // The Remote page's rows while it is shown.
    juce::Component::SafePointer<Virodad::PreferenceRows::WebServerPortPropertyComponent> portRow;
    juce::Component::SafePointer<Virodad::PreferenceRows::WebServerUrlPropertyComponent> addressRow;
    juce::Component::SafePointer<Virodad::PreferenceRows::WebServerPasswordPropertyComponent> passwordRow;
    juce::Component::SafePointer<Virodad::PreferenceRows::PlayheadColorPropertyComponent> playheadRow;
    std::vector<juce::Component::SafePointer<juce::PropertyComponent>> shownRows;

    // A page build sets Values whose notices arrive later: each such value is
    // remembered here until its notice comes, so it is taken for no edit.
    bool pianoRollPageGuard = false;
    std::map<juce::Value::ValueSource*, juce::var> buildEchoes;
    int pageBuilds = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PreferencesDialog)
};
