/*
 * Carries a SysEx import from the menu to finished presets: the menu opens a file chooser, the
 * chosen file goes to the engine, and the preset bar then shows the first imported tone. Menu and
 * chooser are asynchronous, so their callbacks hold a SafePointer and test it, as the panel may be
 * deleted while they are open.
 */
#include "instrumentpanels/zezarezozo/ZezarEzozoPanel.h"

#include "Common/RememberedPaths.h"
#include "widgets/ThemedDialog.h"

namespace Virodad::ZezarEzozo
{
void Panel::showPanelMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Import SysEx...");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                        [safe = juce::Component::SafePointer<Panel> (this)] (int result) {
                            // Dismissing the menu gives 0, which ends here.
                            if (result == 1 && safe != nullptr)
                                safe->chooseSysExFile();
                        });
}

void Panel::chooseSysExFile()
{
    juce::File start (getLastSysExFile());
    // A remembered file that is gone still serves while its folder exists.
    if (!start.existsAsFile() && !start.getParentDirectory().isDirectory())
        start = juce::File();
    // The callback's copy of this shared_ptr keeps the chooser alive after this function returns;
    // without it the dialog would be destroyed at once.
    auto chooser = std::make_shared<juce::FileChooser> ("Load Alpha Juno / MKS-50 SysEx", start, "*.syx", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, safe = juce::Component::SafePointer<Panel> (this)] (const juce::FileChooser& fc) {
                              if (safe != nullptr && safe->liveEngine() != nullptr)
                                  safe->importSysExFile (fc.getResult());
                          });
}

void Panel::importSysExFile (const juce::File& file)
{
    auto* e = liveEngine();
    // A cancelled chooser yields an empty File, so the remembered path is left as it was.
    if (e == nullptr || file == juce::File())
        return;
    // Remembered before the import runs, so a failing file is still where the chooser opens next.
    setLastSysExFile (file.getFullPathName());
    const auto result = e->importSysExAsPresets (file);
    auto notice = showNotice ? showNotice : [] (const juce::String& title, const juce::String& message,
                                                const juce::String& details) {
        ThemedDialog::showMessageWithDetails (title, message, details);
    };
    if (result.error.isNotEmpty())
    {
        notice ("Verezureviv", "Could not import the SysEx file.", result.error);
        return;
    }
    // The imported tones are presets now: list them and show the first, which the engine plays.
    presetBar.loadSelectedPreset();
    presetBar.showPresetForState (result.firstPresetName);
    e->setPresetName (result.firstPresetName);
    refreshFromProcessor();
    report();
    notice ("Verezureviv", juce::String (result.count) + " presets imported into \"" + result.category + "\"", {});
}
} // namespace Virodad::ZezarEzozo
