#include "plugins/ui/PluginDetailsDialog.h"

#include "plugins/ui/PluginManagerColours.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

using Virodad::pluginManagerColours;

namespace
{
bool isUsableType (const juce::String& type)
{
    return type == "Instrument" || type == "Effect" || type == "MidiEffect";
}

juce::String shownPath (const juce::String& path)
{
    return juce::File::getSeparatorChar() == '\\' ? path.replaceCharacter ('\\', '/') : path;
}
} // namespace

juce::String PluginDetailsDialog::fileSizeText (juce::int64 n)
{
    if (n <= 1023)
        return juce::String (n) + " B";
    if (n <= 1048575)
        return juce::String (n / 1024) + " KB";
    return juce::String::formatted ("%.1f MB", (double)n / 1048576.0);
}

PluginDetailsDialog::PluginDetailsDialog (const PluginListModel::PluginInfo& row, std::function<void (bool)> disabled,
                                          std::function<void()> scanOnly,
                                          std::function<void (const juce::String&)> typeOverride,
                                          std::function<void()> remove)
    : info (row), onDisabledChanged (std::move (disabled)), onScanOnly (std::move (scanOnly)),
      onTypeOverrideChanged (std::move (typeOverride)), onRemove (std::move (remove))
{
    const auto& colours = pluginManagerColours();

    if (info.screenshotPath.isNotEmpty() && juce::File (info.screenshotPath).existsAsFile())
    {
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (info.screenshotPath));
        if (image.isValid())
        {
            screenshot.setImage (image, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
            screenshotShown = true;
            addAndMakeVisible (screenshot);
        }
    }
    typeRowShown = isUsableType (info.type);

    titleLabel.setText (info.name, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, colours.labelTitle);
    addAndMakeVisible (titleLabel);

    copyButton.setTooltip ("Copy this plugin file path to the clipboard.");
    folderButton.setTooltip ("Open the folder this plugin lives in.");
    scanButton.setTooltip ("Scan just this plugin again, without rescanning everything else.");
    removeButton.setTooltip ("Forget this plugin. The next scan that searches for new plugins finds it again.");
    disableToggle.setTooltip ("Skip this plugin from now on. Use it for one that crashes or hangs the scanner.");
    typeBox.setTooltip ("Correct how this plugin is classified when it reports the wrong type.");

    for (auto* button : {&closeButton, &copyButton, &folderButton, &scanButton, &removeButton})
        button->setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());

    closeButton.onClick = [this] { closeWindow(); };
    copyButton.onClick = [this] { juce::SystemClipboard::copyTextToClipboard (info.path); };
    folderButton.onClick = [this] { juce::File (info.path).getParentDirectory().revealToUser(); };
    scanButton.onClick = [this] {
        if (onScanOnly)
            onScanOnly();
    };
    removeButton.onClick = [this] {
        auto remove = onRemove; // this dialog goes with its window
        closeWindow();
        if (remove)
            remove();
    };
    disableToggle.setToggleState (info.isBlacklisted, juce::dontSendNotification);
    disableToggle.onClick = [this] {
        if (onDisabledChanged)
            onDisabledChanged (disableToggle.getToggleState());
    };
    for (juce::Component* c : std::initializer_list<juce::Component*>{&closeButton, &copyButton, &folderButton,
                                                                      &scanButton, &disableToggle})
        addAndMakeVisible (c);
    if (onRemove)
        addAndMakeVisible (removeButton);

    if (typeRowShown)
    {
        typeLabel.setFont (13.0f);
        typeLabel.setColour (juce::Label::textColourId, colours.detailsLabelText);
        Virodad::ThemedDialog::styleComboBox (typeBox);
        typeBox.addItem ("Auto (scanned: " + info.type + ")", 1);
        typeBox.addItem ("Instrument", 2);
        typeBox.addItem ("Effect", 3);
        typeBox.addItem ("MIDI Effect", 4);
        const int initial = info.typeOverride == "Instrument" ? 2
                          : info.typeOverride == "Effect"     ? 3
                          : info.typeOverride == "MidiEffect" ? 4
                                                              : 1;
        typeBox.setSelectedId (initial, juce::dontSendNotification);
        typeBox.onChange = [this] {
            const int id = typeBox.getSelectedId();
            const juce::String text = id == 2 ? "Instrument" : id == 3 ? "Effect" : id == 4 ? "MidiEffect" : "";
            if (onTypeOverrideChanged)
                onTypeOverrideChanged (text);
        };
        addAndMakeVisible (typeLabel);
        addAndMakeVisible (typeBox);
    }

    const juce::Colour plain (0xffcccccc);
    auto add = [this] (const juce::String& label, const juce::String& value, juce::Colour colour) {
        rows.push_back ({label, value, colour});
    };
    add ("Path", shownPath (info.path), plain);
    add ("Type", pluginTypeLabel (info.effectiveType()), plain);
    if (info.format.isNotEmpty())
        add ("Format", info.format, plain);
    if (info.fileOrIdentifier.isNotEmpty())
        add ("File Identifier", shownPath (info.fileOrIdentifier), plain);
    if (info.manufacturer.isNotEmpty())
        add ("Manufacturer", info.manufacturer, plain);
    if (info.version.isNotEmpty())
        add ("Version", info.version, plain);
    if (info.category.isNotEmpty())
        add ("Category", info.category, plain);
    if (info.uid != 0)
        add ("Unique ID", juce::String (info.uid), plain);
    add ("Audio Inputs", juce::String (info.numInputs), plain);
    add ("Audio Outputs", juce::String (info.numOutputs), plain);
    if (info.fileSize > 0)
        add ("File Size", fileSizeText (info.fileSize), plain);
    if (info.fileDate.isNotEmpty())
        add ("Last Modified", info.fileDate, plain);
    if (info.fileSignature.isNotEmpty())
        add ("File Signature", info.fileSignature.substring (0, 16) + "...", plain);
    if (info.lastScanDate.isNotEmpty())
        add ("Last Scan", info.lastScanDate, plain);
    add ("Disabled", info.isBlacklisted ? "Yes" : "No", info.isBlacklisted ? colours.labelError : colours.labelTitle);
    if (info.error.isNotEmpty())
    {
        if (info.type == "Incompatible")
            add ("Architecture", info.error, colours.textSecondary);
        else
            add ("Error", info.error, colours.labelError);
    }

    outputLabel.setText ("Scanner Output (STDOUT/STDERR)", juce::dontSendNotification);
    outputLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    outputLabel.setColour (juce::Label::textColourId, colours.logLabelText);
    outputBox.setMultiLine (true, true);
    outputBox.setReadOnly (true);
    outputBox.setScrollbarsShown (true);
    outputBox.setCaretVisible (false);
    outputBox.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));
    outputBox.setColour (juce::TextEditor::backgroundColourId, colours.logBackground);
    outputBox.setColour (juce::TextEditor::textColourId, colours.logText);
    outputBox.setColour (juce::TextEditor::outlineColourId, colours.logOutline);
    outputBox.setText (info.scannerOutput.isNotEmpty() ? info.scannerOutput : juce::String ("(No output captured)"));
    addAndMakeVisible (outputLabel);
    addAndMakeVisible (outputBox);

    setSize (750, screenshotShown ? (typeRowShown ? 820 : 780) : (typeRowShown ? 620 : 580));
}

PluginDetailsDialog::~PluginDetailsDialog()
{
    for (juce::Component* c : std::initializer_list<juce::Component*>{&closeButton, &copyButton, &folderButton,
                                                                      &scanButton, &removeButton})
        c->setLookAndFeel (nullptr);
}

juce::Button* PluginDetailsDialog::getButton (const juce::String& text)
{
    for (auto* b : std::initializer_list<juce::Button*>{&closeButton, &copyButton, &folderButton, &scanButton, &removeButton})
        if (b->getButtonText() == text && b->getParentComponent() == this)
            return b;
    return nullptr;
}

void PluginDetailsDialog::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void PluginDetailsDialog::paint (juce::Graphics& g)
{
    const auto& colours = pluginManagerColours();
    Virodad::ThemedDialog::fillDialogBackground (g, *this, colours.dialogBackground);

    const int w = getWidth(), h = getHeight();
    int remaining = h - 30;
    int top = 15 + std::min (remaining, 40);
    remaining -= std::min (remaining, 40);
    if (screenshotShown)
    {
        top += std::min (remaining, 210);
        remaining -= std::min (remaining, 210);
    }
    const int boxHeight = std::min (remaining, (int)rows.size() * 24 + 10);
    const juce::Rectangle<int> box (15, top, w - 30, boxHeight);
    g.setColour (colours.detailsTableBg);
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (colours.detailsTableBorder);
    g.drawRoundedRectangle (box.toFloat(), 5.0f, 1.0f);

    g.setFont (13.0f);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int y = box.getY() + 5 + (int)i * 24;
        if (i % 2 == 1)
        {
            g.setColour (colours.detailsRowAlt);
            g.fillRect (box.getX() + 2, y, box.getWidth() - 4, 24);
        }
        g.setColour (colours.detailsLabelText);
        g.drawText (rows[i].label, box.getX() + 10, y, 110, 24, juce::Justification::centredLeft, true);
        g.setColour (rows[i].colour);
        g.drawText (rows[i].value, box.getX() + 125, y, box.getWidth() - 135, 24, juce::Justification::centredLeft, true);
    }
}

void PluginDetailsDialog::resized()
{
    auto area = getLocalBounds().reduced (15);
    auto cut = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };
    titleLabel.setBounds (cut (30));
    cut (10);
    if (screenshotShown)
    {
        screenshot.setBounds (cut (200).reduced (5));
        cut (10);
    }
    cut ((int)rows.size() * 24 + 10);
    cut (10);
    if (typeRowShown)
    {
        auto typeRow = cut (28);
        typeLabel.setBounds (typeRow.removeFromLeft (50));
        typeBox.setBounds (typeRow.removeFromLeft (std::min (240, typeRow.getWidth())));
        cut (10);
    }

    auto buttons = area.removeFromBottom (std::min (22, area.getHeight()));
    scanButton.setBounds (buttons.removeFromLeft (90));
    buttons.removeFromLeft (10);
    if (onRemove)
    {
        removeButton.setBounds (buttons.removeFromLeft (90));
        buttons.removeFromLeft (10);
    }
    disableToggle.setBounds (buttons.removeFromLeft (220));
    buttons.removeFromLeft (10);
    closeButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (10);
    folderButton.setBounds (buttons.removeFromRight (100));
    buttons.removeFromRight (10);
    copyButton.setBounds (buttons.removeFromRight (90));

    area.removeFromBottom (std::min (10, area.getHeight()));
    outputLabel.setBounds (area.removeFromTop (std::min (20, area.getHeight())));
    area.removeFromTop (std::min (5, area.getHeight()));
    outputBox.setBounds (area);
}
