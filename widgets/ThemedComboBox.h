#pragma once

#include "widgets/MappedControlHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// From the selected index, tries index + step, + 2 x step, ... inside the
// list and selects the first enabled item with a non-zero id; never wraps.
bool stepComboSelection (juce::ComboBox& box, int step);

// The combo boxes' arrow keys: up and left step back, down and right forward
// (always handled, even at an end); false for other keys.
bool handleComboArrowKey (juce::ComboBox& box, const juce::KeyPress& key);

// Wheel notches summed into whole steps: +0.3 steps towards the first item
// (-1), -0.3 towards the last (+1); a pause of more than 300 ms since the last
// call starts a new sum.
int wheelStepFromDelta (float deltaY, float& accumulator, juce::uint32& lastTimeMs, juce::uint32 nowMs) noexcept;

class WheelStepAccumulator
{
public:
    int add (float deltaY, juce::uint32 nowMs);

private:
    float sum = 0.0f;
    juce::uint32 lastMs = 0;
};
} // namespace Virodad

namespace Virodad::ThemedControls
{
class InstrumentComboBoxLF : public juce::LookAndFeel_V4
{
public:
    InstrumentComboBoxLF();
    static InstrumentComboBoxLF& instance();

    // A short mark drawn beside an item's text ("★" for starred presets).
    virtual juce::String getPopupItemBadge (const juce::String& itemText);

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // The popup item's right-hand columns, cut from the text's width.
    struct ItemColumns
    {
        juce::Rectangle<float> row, tick, text, badge, arrow, shortcut;
    };
    static ItemColumns layoutItem (juce::Rectangle<int> area, bool hasShortcut, bool hasSubMenu, bool hasBadge);
};

void applyThemedComboLook (juce::ComboBox& box);
// Only tests call it: the combo fillers add their items themselves.
void addItemsFrom (juce::ComboBox& box, const juce::StringArray& items, int firstId);

// A combo box that controller links and keys drive; a right click opens the
// controller menu with a reset to the default item.
class MappedComboBox : public juce::ComboBox, public MappedControlHelpers::KeyboardMappedControl
{
public:
    explicit MappedComboBox (const juce::String& name = {}) : juce::ComboBox (name) {}

    int defaultItemId = 0;

    juce::Component* getComponent() override { return this; }
    void applyRelativeChange (double amount, bool isPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
    double getNormalisedValue() const override;
    void mouseDown (const juce::MouseEvent&) override;
};

// A mapped combo box that the arrow keys and the wheel step through its items.
class ScrollableComboBox : public MappedComboBox
{
public:
    explicit ScrollableComboBox (const juce::String& name = {}) : MappedComboBox (name) {}

    bool keyPressed (const juce::KeyPress&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    WheelStepAccumulator wheelSteps;
};

// The themed combo of the device panels.
class ComboBox : public ScrollableComboBox
{
public:
    explicit ComboBox (const juce::String& name = {});
    ~ComboBox() override;
};

// A text editor with a chevron that offers suggestions.
class ComboEditor : public juce::TextEditor
{
public:
    class Arrow : public juce::Button
    {
    public:
        Arrow();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    ComboEditor();

    void setItems (const juce::StringArray& newItems);
    const juce::StringArray& getItems() const noexcept { return items; }
    void showItems();
    // Puts the k-th suggestion (1-based) into the editor, as the menu does.
    void chooseItem (int id);

    std::function<void()> onItemChosen;

    void resized() override;
    Arrow& getArrow() noexcept { return arrow; }

private:
    Arrow arrow;
    juce::StringArray items;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ComboEditor)
};
} // namespace Virodad::ThemedControls
