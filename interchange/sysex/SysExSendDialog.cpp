/*
 * Shows a summary of the SysEx data and collects output, channel and delay for sending it. The
 * constructor fills the controls and hides the D-50 rows when no channel was detected; resized()
 * leaves out the same rows. submit() checks the input, closes the window and posts the choices to
 * onSubmit, so the dialog itself sends nothing.
 */
#include "interchange/sysex/SysExSendDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
constexpr int rowHeight = 22;
constexpr int captionWidth = 210;
constexpr int narrowFieldWidth = 90;

// Ends the modal state of the enclosing DialogWindow; without such a parent nothing happens.
void closeWith (juce::Component& content, int result)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

// Takes up to the amount from the top; what is left when the area is too small.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromTop (juce::jmin (amount, area.getHeight()));
}

// The caption takes up to 210 pixels on the left and the field the rest; a fieldMaxWidth of 0 sets
// no limit on the field.
void placeRow (juce::Rectangle<int>& area, juce::Component& caption, juce::Component& field, int fieldMaxWidth = 0)
{
    auto row = takeTop (area, rowHeight);
    caption.setBounds (row.removeFromLeft (juce::jmin (captionWidth, row.getWidth())));
    if (fieldMaxWidth > 0)
        row.setWidth (juce::jmin (fieldMaxWidth, row.getWidth()));
    field.setBounds (row);
}
} // namespace

SysExSendDialog::SysExSendDialog (const juce::String& shownFileName, juce::int32 messageCount,
                                  juce::int64 totalBytes, const juce::String& manufacturer,
                                  juce::int32 detected, std::vector<OutputDevice> outputList)
    : outputs (std::move (outputList)), detectedChannel (detected)
{
    setLookAndFeel (&ThemedDialog::getLookAndFeel());
    const bool hasD50 = detectedChannel > 0;

    const auto setLabel = [this] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        ThemedDialog::styleLabel (label, 0);
        addAndMakeVisible (label);
    };
    setLabel (fileCaption, "File");
    setLabel (fileName, shownFileName);
    setLabel (summary, "Messages: " + juce::String (messageCount) + "    Total bytes: " + juce::String (totalBytes)
                           + "    Manufacturer: " + manufacturer);
    setLabel (detectedCaption, "Detected Device");
    setLabel (detectedDevice, "Roland D-50/D-550");
    setLabel (outputCaption, "Output Device");
    setLabel (channelCaption, "D-50/D-550 MIDI Channel");
    setLabel (delayCaption, "Delay after each message (ms)");
    // Set after setLabel, so the label styling done there cannot replace these colours.
    const auto titleColour = ThemePalette::instance().dialog.titleText;
    fileName.setColour (juce::Label::textColourId, titleColour);
    detectedDevice.setColour (juce::Label::textColourId, titleColour);

    // setLabel makes each label visible, so the hiding has to come after it.
    for (auto* c : std::initializer_list<juce::Component*>{ &detectedCaption, &detectedDevice, &channelCaption })
        c->setVisible (hasD50);

    // Item ids start at 1 because a ComboBox uses 0 for no selection.
    for (size_t i = 0; i < outputs.size(); ++i)
        outputBox.addItem (outputs[i].name, (int) i + 1);
    ThemedDialog::styleComboBox (outputBox);
    // Without any output nothing is selected, and submit() then returns without closing the
    // window.
    if (! outputs.empty())
        outputBox.setSelectedId (1, juce::dontSendNotification);
    outputBox.setTooltip ("The MIDI port the SysEx data is sent to.");
    addAndMakeVisible (outputBox);

    for (int channel = 1; channel <= 16; ++channel)
        channelBox.addItem (juce::String (channel), channel);
    ThemedDialog::styleComboBox (channelBox);
    if (hasD50)
        channelBox.setSelectedId (detectedChannel, juce::dontSendNotification);
    channelBox.setTooltip ("The MIDI channel the SysEx data is addressed to.");
    addChildComponent (channelBox);
    channelBox.setVisible (hasD50);

    delayEditor.setText (hasD50 ? "100" : "20", false);
    // Digits only, so no negative delay can be typed; four digits still allow 9999, which is why
    // submit() checks the upper limit.
    delayEditor.setInputRestrictions (4, "0123456789");
    ThemedDialog::styleTextEditor (delayEditor, false);
    delayEditor.setTooltip ("How long to wait between messages, in milliseconds. Raise it if the device drops data.");
    addAndMakeVisible (delayEditor);

    ThemedDialog::setupPrimaryButton (*this, sendButton, "Send", "SendSysExButton", [this] { submit(); });
    ThemedDialog::setupSecondaryButton (*this, cancelButton, "Cancel", "CancelSysExButton",
                                        [this] { closeWith (*this, 0); });

    // Comes last because it triggers resized(), which lays out the controls prepared above. The
    // two D-50 rows with their gaps use 60 of the 72 extra pixels.
    setSize (520, hasD50 ? 296 : 224);
}

SysExSendDialog::~SysExSendDialog()
{
    // The look and feel is shared and set by pointer, so the component lets go of it before it is
    // destroyed.
    setLookAndFeel (nullptr);
}

void SysExSendDialog::submit()
{
    const auto index = outputBox.getSelectedItemIndex();
    // An empty field reads as 0, meaning no pause.
    const auto delay = delayEditor.getText().getIntValue();
    if (index < 0 || index >= (int) outputs.size())
        return;
    // The window stays open after the message, so the delay can be corrected.
    if (delay > 1000)
    {
        ThemedDialog::showMessage ("Send SysEx to Device", "The message delay must be between 0 and 1000 ms.", this);
        return;
    }

    // Everything the posted call needs is copied into locals before closing, since the dialog may
    // be gone when the call runs.
    auto callback = onSubmit;
    const auto identifier = outputs[(size_t) index].identifier;
    // The hidden channel box has no selection to offer without D-50 data, so 0 is passed
    // explicitly.
    const auto channel = detectedChannel > 0 ? channelBox.getSelectedId() : 0;
    closeWith (*this, 1);
    // Runs after the window closed and never touches the dialog.
    juce::MessageManager::callAsync (
        [callback, identifier, delay, channel]
        {
            if (callback)
                callback (identifier, delay, channel);
        });
}

void SysExSendDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().dialog.background);
}

void SysExSendDialog::resized()
{
    // The rows share what the button row leaves over. Each takeTop() shrinks that area, so the
    // order of the calls is the order on screen.
    auto area = ThemedDialog::layoutButtonRow (getLocalBounds().reduced (16), sendButton, &cancelButton);
    const bool hasD50 = detectedChannel > 0;

    placeRow (area, fileCaption, fileName);
    takeTop (area, 8);
    summary.setBounds (takeTop (area, rowHeight));
    takeTop (area, 12);
    if (hasD50)
    {
        placeRow (area, detectedCaption, detectedDevice);
        takeTop (area, 8);
    }
    placeRow (area, outputCaption, outputBox);
    takeTop (area, 8);
    // Skipping the row together with its gap lets the delay row move up.
    if (hasD50)
    {
        placeRow (area, channelCaption, channelBox, narrowFieldWidth);
        takeTop (area, 8);
    }
    placeRow (area, delayCaption, delayEditor, narrowFieldWidth);
}
} // namespace Virodad
