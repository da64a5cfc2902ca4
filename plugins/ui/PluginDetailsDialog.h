#pragma once

// Everything the database holds about one plug-in row, its screenshot and the
// scanner's output, with the per-plug-in actions. It edits nothing itself:
// each action calls one of its creator's callbacks. Works on a copy of the row.

#include "plugins/ui/PluginListModel.h"
#include "widgets/ThemedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PluginDetailsDialog : public juce::Component
{
public:
    PluginDetailsDialog (const PluginListModel::PluginInfo& info, std::function<void (bool)> onDisabledChanged,
                         std::function<void()> onScanOnly,
                         std::function<void (const juce::String&)> onTypeOverrideChanged,
                         std::function<void()> onRemove);
    ~PluginDetailsDialog() override;

    struct InfoRow
    {
        juce::String label, value;
        juce::Colour colour;
    };

    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::vector<InfoRow>& getRows() const noexcept { return rows; }
    bool showsScreenshot() const noexcept { return screenshotShown; }
    // Kept for tests: they check which rows a plug-in's details show.
    bool showsTypeRow() const noexcept { return typeRowShown; }
    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    juce::ToggleButton& getDisableToggle() noexcept { return disableToggle; }
    juce::Button* getButton (const juce::String& text);
    juce::String getOutputText() const { return outputBox.getText(); }

    // The "File Size" text of a byte count.
    static juce::String fileSizeText (juce::int64 bytes);

private:
    void closeWindow();

    PluginListModel::PluginInfo info;
    std::vector<InfoRow> rows;
    std::function<void (bool)> onDisabledChanged;
    std::function<void()> onScanOnly;
    std::function<void (const juce::String&)> onTypeOverrideChanged;
    std::function<void()> onRemove;
    bool screenshotShown = false, typeRowShown = false;

    juce::Label titleLabel, outputLabel, typeLabel{{}, "Type:"};
    juce::TextEditor outputBox;
    juce::ImageComponent screenshot;
    juce::TextButton closeButton{"Close"}, copyButton{"Copy Path"}, folderButton{"Open Folder"},
        scanButton{"Scan Only"}, removeButton{"Remove"};
    Virodad::ThemedControls::Checkbox disableToggle{"Disable plugin (skip scans)"};
    juce::ComboBox typeBox;
};
