#include "arrangement/lanes/HarmonyEditPopups.h"

#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

#include <functional>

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

// What both edit call-outs end with: the labels, the title line, and Apply and
// Delete, each of which closes the call-out after its callback.
void addLabelsAndButtons (juce::Component& popup, std::initializer_list<juce::Label*> labels, juce::Label& title,
                          juce::TextButton& apply, juce::TextButton& remove, const juce::String& removeTip,
                          bool existing, std::function<void()> applied, std::function<void()> removed)
{
    for (auto* label : labels)
    {
        ThemedDialog::styleLabel (*label, 0);
        popup.addAndMakeVisible (label);
    }
    ThemedDialog::styleLabel (title, 3);
    title.setJustificationType (juce::Justification::centred);
    popup.addAndMakeVisible (title);
    ThemedDialog::styleSecondaryButton (apply);
    ThemedDialog::styleSecondaryButton (remove);
    remove.setTooltip (removeTip);
    apply.onClick = [&popup, applied]
    {
        applied();
        dismissCallOut (popup);
    };
    remove.onClick = [&popup, removed]
    {
        removed();
        dismissCallOut (popup);
    };
    popup.addAndMakeVisible (apply);
    popup.addChildComponent (remove);
    remove.setVisible (existing);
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
    addLabelsAndButtons (
        *this, {&rootLabel, &qualityLabel, &bassLabel}, symbolLabel, applyButton, deleteButton, "Delete chord", existing,
        [this] { if (onApply) onApply (working); }, [this] { if (onDelete) onDelete(); });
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
    addLabelsAndButtons (
        *this, {&rootLabel, &scaleLabel}, nameLabel, applyButton, deleteButton, "Delete scale change", existing,
        [this] { if (onApply) onApply (working); }, [this] { if (onDelete) onDelete(); });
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
