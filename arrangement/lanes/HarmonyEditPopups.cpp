#include "arrangement/lanes/HarmonyEditPopups.h"

#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad::HarmonyEditors
{
namespace
{
const juce::StringArray pitchNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void dismissCallOut (juce::Component& c)
{
    if (auto* box = c.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void fillRoots (juce::ComboBox& box, int root)
{
    for (int i = 0; i < 12; ++i)
        box.addItem (pitchNames[i], i + 1);
    box.setSelectedId (juce::jlimit (0, 11, root) + 1, juce::dontSendNotification);
}

int rowOf (const std::vector<std::pair<juce::String, juce::String>>& rows, const juce::String& id)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == id)
            return (int) i;
    return 0;
}
} // namespace

ChordEditPopup::ChordEditPopup (const HarmonyChordEvent& chord, const HarmonyLaneNaming& n, bool existing)
    : working (chord), naming (n), qualities (n.qualityRows())
{
    setLookAndFeel (&ThemedDialog::getLookAndFeel());
    fillRoots (rootBox, working.root);
    for (size_t i = 0; i < qualities.size(); ++i)
        qualityBox.addItem (qualities[i].second, (int) i + 1);
    qualityBox.setSelectedId (rowOf (qualities, working.qualityId) + 1, juce::dontSendNotification);
    bassBox.addItem ("Auto", 1);
    for (int i = 0; i < 12; ++i)
        bassBox.addItem (pitchNames[i], i + 2);
    bassBox.setSelectedId (working.bass < 0 ? 1 : working.bass + 2, juce::dontSendNotification);
    for (auto* box : {&rootBox, &qualityBox, &bassBox})
    {
        ThemedDialog::styleComboBox (*box);
        box->onChange = [this] { readControls(); };
        addAndMakeVisible (box);
    }
    for (auto* label : {&rootLabel, &qualityLabel, &bassLabel})
    {
        ThemedDialog::styleLabel (*label, 0);
        addAndMakeVisible (label);
    }
    ThemedDialog::styleLabel (symbolLabel, 3);
    symbolLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (symbolLabel);
    ThemedDialog::styleSecondaryButton (applyButton);
    ThemedDialog::styleSecondaryButton (deleteButton);
    deleteButton.setTooltip ("Delete chord");
    applyButton.onClick = [this]
    {
        if (onApply)
            onApply (working);
        dismissCallOut (*this);
    };
    deleteButton.onClick = [this]
    {
        if (onDelete)
            onDelete();
        dismissCallOut (*this);
    };
    addAndMakeVisible (applyButton);
    addChildComponent (deleteButton);
    deleteButton.setVisible (existing);
    symbolLabel.setText (naming.symbolOf (working), juce::dontSendNotification);
    setSize (300, 150);
}

ChordEditPopup::~ChordEditPopup()
{
    setLookAndFeel (nullptr);
}

void ChordEditPopup::readControls()
{
    working.root = juce::jlimit (0, 11, rootBox.getSelectedId() - 1);
    const int row = qualityBox.getSelectedId() - 1;
    if (juce::isPositiveAndBelow (row, (int) qualities.size()))
        working.qualityId = qualities[(size_t) row].first;
    working.bass = bassBox.getSelectedId() >= 2 ? bassBox.getSelectedId() - 2 : -1;
    symbolLabel.setText (naming.symbolOf (working), juce::dontSendNotification);
}

void ChordEditPopup::resized()
{
    auto inner = getLocalBounds().reduced (8);
    symbolLabel.setBounds (inner.removeFromTop (24));
    for (auto [label, box] : {std::pair<juce::Label*, juce::ComboBox*>{&rootLabel, &rootBox}, {&qualityLabel, &qualityBox}, {&bassLabel, &bassBox}})
    {
        auto row = inner.removeFromTop (24);
        inner.removeFromTop (4);
        label->setBounds (row.removeFromLeft (70));
        box->setBounds (row);
    }
    auto buttons = inner.removeFromBottom (24);
    applyButton.setBounds (buttons.removeFromRight (70));
    deleteButton.setBounds (buttons.removeFromLeft (70));
}

//==============================================================================
ScaleEditPopup::ScaleEditPopup (const HarmonyScaleEvent& scale, const HarmonyLaneNaming& n, bool existing)
    : working (scale), naming (n), rows (n.scaleRows())
{
    setLookAndFeel (&ThemedDialog::getLookAndFeel());
    fillRoots (rootBox, working.root);
    for (size_t i = 0; i < rows.size(); ++i)
        scaleBox.addItem (rows[i].second, (int) i + 1);
    scaleBox.setSelectedId (rowOf (rows, working.scaleId) + 1, juce::dontSendNotification);
    for (auto* box : {&rootBox, &scaleBox})
    {
        ThemedDialog::styleComboBox (*box);
        box->onChange = [this] { readControls(); };
        addAndMakeVisible (box);
    }
    for (auto* label : {&rootLabel, &scaleLabel})
    {
        ThemedDialog::styleLabel (*label, 0);
        addAndMakeVisible (label);
    }
    ThemedDialog::styleLabel (nameLabel, 3);
    nameLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (nameLabel);
    ThemedDialog::styleSecondaryButton (applyButton);
    ThemedDialog::styleSecondaryButton (deleteButton);
    deleteButton.setTooltip ("Delete scale change");
    applyButton.onClick = [this]
    {
        if (onApply)
            onApply (working);
        dismissCallOut (*this);
    };
    deleteButton.onClick = [this]
    {
        if (onDelete)
            onDelete();
        dismissCallOut (*this);
    };
    addAndMakeVisible (applyButton);
    addChildComponent (deleteButton);
    deleteButton.setVisible (existing);
    nameLabel.setText (naming.scaleNameOf (working), juce::dontSendNotification);
    setSize (280, 120);
}

ScaleEditPopup::~ScaleEditPopup()
{
    setLookAndFeel (nullptr);
}

void ScaleEditPopup::readControls()
{
    working.root = juce::jlimit (0, 11, rootBox.getSelectedId() - 1);
    const int row = scaleBox.getSelectedId() - 1;
    if (juce::isPositiveAndBelow (row, (int) rows.size()))
        working.scaleId = rows[(size_t) row].first;
    nameLabel.setText (naming.scaleNameOf (working), juce::dontSendNotification);
}

void ScaleEditPopup::resized()
{
    auto inner = getLocalBounds().reduced (8);
    nameLabel.setBounds (inner.removeFromTop (24));
    for (auto [label, box] : {std::pair<juce::Label*, juce::ComboBox*>{&rootLabel, &rootBox}, {&scaleLabel, &scaleBox}})
    {
        auto row = inner.removeFromTop (24);
        inner.removeFromTop (4);
        label->setBounds (row.removeFromLeft (60));
        box->setBounds (row);
    }
    auto buttons = inner.removeFromBottom (24);
    applyButton.setBounds (buttons.removeFromRight (70));
    deleteButton.setBounds (buttons.removeFromLeft (70));
}
} // namespace Virodad::HarmonyEditors
