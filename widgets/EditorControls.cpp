/*
 * Keeps a list of named controls, each tied to a read and a write function for one value. The add
 * functions build a control and hand it to add(), which gives it a caption if needed and shows it
 * in the owner. User edits run through changed() to write and then onEdited; pull() goes the other
 * way, from read to the widgets, and blocks changed() meanwhile. applyRules() sets what is visible
 * and enabled, and layoutGrid() places what is shown, both asking the same shownWhen rule.
 */
#include "widgets/EditorControls.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogStyles.h"

#include <algorithm>
#include <cmath>

// Collects the widgets this control really has, so callers can treat all kinds alike. The pointers
// are borrowed and last as long as the control.
std::vector<juce::Component*> EditorControls::Control::parts() const
{
    std::vector<juce::Component*> out;
    if (knob != nullptr)
        out.push_back (knob.get());
    if (combo != nullptr)
        out.push_back (combo.get());
    if (toggle != nullptr)
        out.push_back (toggle.get());
    for (const auto& b : buttons)
        out.push_back (b.get());
    if (label != nullptr)
        out.push_back (label.get());
    return out;
}

// A missing rule counts as yes, so a control without conditions is shown and enabled.
bool EditorControls::Control::isShownNow() const { return shownWhen == nullptr || shownWhen(); }
bool EditorControls::Control::isEnabledNow() const { return enabledWhen == nullptr || enabledWhen(); }

EditorControls::EditorControls (juce::Component& o) : owner (o) {}

namespace
{
// Everything but a knob gets a row in layoutGrid(); knobs go into the grid below. Both functions
// are later called without a check, so neither may be empty.
std::unique_ptr<EditorControls::Control> makeControl (EditorControls::Kind kind, const juce::String& name,
                                                      std::function<double()> read, std::function<void (double)> write)
{
    auto c = std::make_unique<EditorControls::Control>();
    c->kind = kind;
    c->name = name;
    c->fullRow = kind != EditorControls::Kind::knob;
    c->read = std::move (read);
    c->write = std::move (write);
    return c;
}
} // namespace

EditorControls::Control& EditorControls::add (std::unique_ptr<Control> c)
{
    const auto& p = ThemePalette::instance();
    // Captions exist for knobs and choices alone, and layoutGrid() relies on them being there.
    // They are made before parts() is asked, so the loop below adds them to the owner as well.
    if (c->kind == Kind::knob || c->kind == Kind::choice)
    {
        // The editors' captions: translated, bold, 10 high.
        c->label = std::make_unique<juce::Label> (c->name + " label", juce::translate (c->name));
        c->label->setFont (juce::Font (10.0f, juce::Font::bold));
        c->label->setJustificationType (juce::Justification::centred);
        c->label->setColour (juce::Label::textColourId, p.text.label);
        // Clicks on the caption go through to what lies behind it.
        c->label->setInterceptsMouseClicks (false, false);
        c->label->setMinimumHorizontalScale (0.5f);
    }
    for (auto* part : c->parts())
        owner.addAndMakeVisible (part);
    controls.push_back (std::move (c));
    // The list holds pointers, so this reference stays valid when more controls are added.
    return *controls.back();
}

EditorControls::Control& EditorControls::addKnob (const juce::String& name, double min, double max,
                                                  double defaultValue, const juce::String& suffix, int decimals,
                                                  std::function<double()> read, std::function<void (double)> write)
{
    auto c = makeControl (Kind::knob, name, std::move (read), std::move (write));
    c->knob = std::make_unique<MappedKnob> (name);
    auto& k = *c->knob;
    k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The box settings are read once, here: changing valueBox later does not alter knobs that
    // already exist. The third argument means read-only, hence the negation.
    k.setTextBoxStyle (valueBox.shown ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, !valueBox.editable,
                       valueBox.width, valueBox.height);
    // The step follows the decimals: 2 gives 0.01, while 0 or less gives whole numbers. The range
    // must be set before the default value, which would otherwise be clamped to the slider's
    // initial range.
    k.setRange (min, max, decimals <= 0 ? 1.0 : std::pow (10.0, -decimals));
    k.setNumDecimalPlacesToDisplay (juce::jmax (0, decimals));
    k.setDoubleClickReturnValue (true, defaultValue);
    k.setTextValueSuffix (suffix);
    k.setValue (defaultValue, juce::dontSendNotification);
    k.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    k.setColour (juce::Slider::textBoxTextColourId, ThemePalette::instance().text.label);
    // The callback needs the control itself, and this pointer stays good when the unique_ptr moves
    // into the list. The callbacks also hold this, so the EditorControls object must outlive any
    // event from its widgets.
    auto* raw = c.get();
    k.onValueChange = [this, raw] { changed (*raw, raw->knob->getValue()); };
    // Reports a move of the displayed value alone; it neither writes a value nor counts as an
    // edit.
    k.onDisplayedProportionChange = [this] (float) {
        if (onShownValueMoved)
            onShownValueMoved();
    };
    return add (std::move (c));
}

EditorControls::Control& EditorControls::addChoice (const juce::String& name, const juce::StringArray& items,
                                                    std::function<double()> read, std::function<void (double)> write)
{
    return addChoiceBox (std::make_unique<juce::ComboBox> (name), name, items, std::move (read), std::move (write));
}

EditorControls::Control& EditorControls::addMappedChoice (const juce::String& name, const juce::StringArray& items,
                                                          const juce::String& targetId, int resetItemId,
                                                          std::function<double()> read, std::function<void (double)> write)
{
    auto box = std::make_unique<Virodad::ThemedControls::MappedComboBox> (name);
    box->setControllerTargetId (targetId);
    // Stored as given, while addChoiceBox() numbers the items from 1.
    box->defaultItemId = resetItemId;
    return addChoiceBox (std::move (box), name, items, std::move (read), std::move (write));
}

EditorControls::Control& EditorControls::addChoiceBox (std::unique_ptr<juce::ComboBox> box, const juce::String& name,
                                                       const juce::StringArray& items, std::function<double()> read,
                                                       std::function<void (double)> write)
{
    auto c = makeControl (Kind::choice, name, std::move (read), std::move (write));
    c->combo = std::move (box);
    c->combo->addItemList (items, 1); // item id = index + 1
    auto* raw = c.get();
    // Callers work with indexes, the box with ids: picking the third item has id 3 and writes 2.
    // Id 0 means that nothing is selected and is not written.
    c->combo->onChange = [this, raw] {
        if (raw->combo->getSelectedId() > 0)
            changed (*raw, raw->combo->getSelectedId() - 1);
    };
    return add (std::move (c));
}

// Items and ids are paired by position, and the longer list's surplus is ignored. Ids must not be
// 0, which a combo box reserves for no selection.
EditorControls::Control& EditorControls::addCodedChoice (const juce::String& name, const juce::StringArray& items,
                                                         const std::vector<int>& ids, int fallbackId,
                                                         std::function<double()> read, std::function<void (double)> write)
{
    auto box = std::make_unique<juce::ComboBox> (name);
    for (int i = 0; i < items.size() && i < (int) ids.size(); ++i)
        box->addItem (items[i], ids[(size_t) i]);
    return addCodedChoiceBox (std::move (box), ids, fallbackId, std::move (read), std::move (write));
}

// Takes a box that is already filled and named. The ids must list what the box holds and must not
// be empty, because pull() reads an empty list as a choice numbered by index.
EditorControls::Control& EditorControls::addCodedChoiceBox (std::unique_ptr<juce::ComboBox> box,
                                                            const std::vector<int>& ids, int fallbackId,
                                                            std::function<double()> read,
                                                            std::function<void (double)> write)
{
    auto c = makeControl (Kind::choice, box->getName(), std::move (read), std::move (write));
    c->ids = ids;
    c->fallbackId = fallbackId;
    c->combo = std::move (box);
    auto* raw = c.get();
    c->combo->onChange = [this, raw] {
        // The id itself is written, not an index: choosing the item with id 20 writes 20.
        // Comparing with 0 lets negative ids through as well.
        if (raw->combo->getSelectedId() != 0)
            changed (*raw, raw->combo->getSelectedId());
    };
    return add (std::move (c));
}

EditorControls::Control& EditorControls::addToggle (const juce::String& name, std::function<double()> read,
                                                    std::function<void (double)> write)
{
    auto c = makeControl (Kind::toggle, name, std::move (read), std::move (write));
    c->toggle = std::make_unique<juce::ToggleButton> (name);
    c->toggle->setColour (juce::ToggleButton::textColourId, ThemePalette::instance().text.label);
    auto* raw = c.get();
    // The button has already flipped its state when onClick runs, so this reads the new one.
    c->toggle->onClick = [this, raw] { changed (*raw, raw->toggle->getToggleState() ? 1.0 : 0.0); };
    return add (std::move (c));
}

EditorControls::Control& EditorControls::addInstrumentToggle (const juce::String& name, std::function<double()> read,
                                                              std::function<void (double)> write)
{
    auto c = makeControl (Kind::toggle, name, std::move (read), std::move (write));
    auto button = std::make_unique<Virodad::ThemedControls::ToggleButton> (name, false);
    // Styled while the pointer still has its own type; after the move the control knows it just as
    // a toggle button.
    Virodad::ThemedControls::setupInstrumentToggle (*button, name);
    c->toggle = std::move (button);
    auto* raw = c.get();
    c->toggle->onClick = [this, raw] { changed (*raw, raw->toggle->getToggleState() ? 1.0 : 0.0); };
    return add (std::move (c));
}

EditorControls::Control& EditorControls::addCheckbox (const juce::String& name, std::function<double()> read,
                                                      std::function<void (double)> write)
{
    auto c = makeControl (Kind::toggle, name, std::move (read), std::move (write));
    auto box = std::make_unique<Virodad::ThemedControls::Checkbox> (name);
    Virodad::ThemedDialog::styleToggleButton (*box);
    c->toggle = std::move (box);
    auto* raw = c.get();
    c->toggle->onClick = [this, raw] { changed (*raw, raw->toggle->getToggleState() ? 1.0 : 0.0); };
    return add (std::move (c));
}

EditorControls::Control& EditorControls::addButtons (const juce::String& name, const juce::StringArray& items,
                                                     std::function<double()> read, std::function<void (double)> write,
                                                     std::function<void()> reset)
{
    auto c = makeControl (Kind::buttons, name, std::move (read), std::move (write));
    auto* raw = c.get();
    for (int i = 0; i < items.size(); ++i)
    {
        std::unique_ptr<juce::TextButton> b;
        // With a reset function the buttons are of the kind that can call it; without one, plain
        // text buttons do.
        if (reset)
        {
            auto option = std::make_unique<Virodad::ThemedControls::OptionButton> (items[i]);
            option->onReset = reset;
            b = std::move (option);
        }
        else
            b = std::make_unique<juce::TextButton> (items[i]);
        // The buttons act as one group, lit by changed() and pull(). If they toggled themselves,
        // clicking the lit one would switch it off and leave none lit.
        b->setClickingTogglesState (false);
        b->setColour (juce::TextButton::buttonOnColourId, ThemePalette::instance().accent.primary);
        b->onClick = [this, raw, i] { changed (*raw, i); };
        c->buttons.push_back (std::move (b));
    }
    return add (std::move (c));
}

// The single way from a user's edit to the value. Edits that arrive during pull() are dropped,
// since they would write back what was just read. The write comes before onEdited, so a listener
// that reads the value finds the new one.
void EditorControls::changed (Control& c, double value)
{
    if (pulling)
        return;
    if (c.kind == Kind::buttons)
        for (size_t i = 0; i < c.buttons.size(); ++i)
            c.buttons[i]->setToggleState ((int) i == (int) value, juce::dontSendNotification);
    c.write (value);
    if (onEdited)
        onEdited();
}

// Names that match no control are skipped silently, so a misspelt name shows up only as a missing
// parameter.
void EditorControls::nameParameters (std::initializer_list<std::pair<const char*, const char*>> namesAndIds)
{
    for (const auto& [name, id] : namesAndIds)
        if (auto* c = find (name))
            c->withParameter (id);
}

// Applies the tip to each widget of the control but not to its caption. A tip set on a combo box
// here also keeps layoutGrid() from putting the bare name there.
void EditorControls::setTooltips (std::initializer_list<std::pair<const char*, const char*>> namesAndTips)
{
    for (const auto& [name, tip] : namesAndTips)
        if (auto* c = find (name))
        {
            if (c->knob != nullptr)
                c->knob->setTooltip (tip);
            if (c->combo != nullptr)
                c->combo->setTooltip (tip);
            if (c->toggle != nullptr)
                c->toggle->setTooltip (tip);
            for (auto& b : c->buttons)
                b->setTooltip (tip);
        }
}

void EditorControls::pull()
{
    // Covers the whole loop and is restored on leaving, so a widget that reports a change despite
    // dontSendNotification still causes no write.
    const juce::ScopedValueSetter<bool> quiet (pulling, true);
    for (auto& c : controls)
    {
        const double v = c->read();
        switch (c->kind)
        {
        case Kind::knob:
            // Asked again on each pull, so the knob follows when the function starts to return
            // another parameter.
            if (c->parameterFor)
                c->knob->parameterId = c->parameterFor();
            c->knob->setValueFromHost (v, juce::dontSendNotification);
            break;
        case Kind::choice:
            // Reverses the numbering of addChoiceBox(): a value of 2.0 selects id 3.
            if (c->ids.empty())
                c->combo->setSelectedId ((int) std::lround (v) + 1, juce::dontSendNotification);
            else
            {
                const int id = (int) std::lround (v);
                // A value that is not among the ids shows the fallback item. The stored value
                // stays as it is until the user picks something.
                const bool known = std::find (c->ids.begin(), c->ids.end(), id) != c->ids.end();
                c->combo->setSelectedId (known ? id : c->fallbackId, juce::dontSendNotification);
            }
            break;
        case Kind::toggle:
            // The value may be any number, not just 0 or 1: 0.5 and above shows as on.
            c->toggle->setToggleState (v >= 0.5, juce::dontSendNotification);
            break;
        case Kind::buttons:
            for (size_t i = 0; i < c->buttons.size(); ++i)
                c->buttons[i]->setToggleState ((long) i == std::lround (v), juce::dontSendNotification);
            break;
        }
    }
}

// Collapsing hides everything whatever the control's own rule says. Muting disables without
// hiding, and staysEnabledWhenMuted lifts the mute but not the control's own enabledWhen rule.
void EditorControls::applyRules (bool muted, bool collapsed)
{
    for (auto& c : controls)
    {
        const bool shown = !collapsed && c->isShownNow();
        const bool enabled = (!muted || c->staysEnabledWhenMuted) && c->isEnabledNow();
        for (auto* part : c->parts())
        {
            // Compared first, so repeated calls do not trigger visibility changes that change
            // nothing.
            if (part->isVisible() != shown)
                part->setVisible (shown);
            if (part->isEnabled() != enabled)
                part->setEnabled (enabled);
        }
    }
}

// Compares the exact, untranslated name and returns the first match, so of two controls with one
// name the later cannot be reached.
EditorControls::Control* EditorControls::find (const juce::String& name) const
{
    for (auto& c : controls)
        if (c->name == name)
            return c.get();
    return nullptr;
}

// Treats the knob as a percentage: an effective value of 35 gives 0.35. The fallback serves names
// that are missing or belong to another kind of control.
float EditorControls::effectiveFraction (const juce::String& name, float fallback) const
{
    const auto* c = find (name);
    return c != nullptr && c->knob != nullptr ? (float) (c->knob->getEffectiveValue() / 100.0) : fallback;
}

// Places the rows first, from the top, and then spreads the knobs over the height left. With
// knobsOnly the first pass skips every control, so the knobs get the whole area. Hidden controls
// take no space and keep their old bounds.
void EditorControls::layoutGrid (juce::Rectangle<int> area, int columns, int knobHeight, int rowHeight, Part part,
                                 int rowColumns) const
{
    columns = juce::jmax (1, columns);
    rowColumns = juce::jmax (1, rowColumns);
    int inRow = 0;
    juce::Rectangle<int> rowArea;
    for (auto& c : controls)
    {
        if (part == Part::knobsOnly || !c->fullRow || !c->isShownNow())
            continue;
        const int perRow = c->wholeRow ? 1 : rowColumns;
        // With two row columns, a control in the left half leaves inRow at 1. A whole row that
        // follows resets it to 0 and so opens a new line.
        if (c->wholeRow && inRow % rowColumns != 0)
            inRow = 0; // a whole row starts a line of its own
        if (inRow % rowColumns == 0)
        {
            rowArea = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
            area.removeFromTop (juce::jmin (3, area.getHeight()));
        }
        // A 300 pixel row with two columns gives 150 each, starting at 0 and 150; the trim below
        // narrows each to 148.
        const int w = rowArea.getWidth() / perRow;
        auto row = juce::Rectangle<int> (rowArea.getX() + (c->wholeRow ? 0 : (inRow % rowColumns) * w), rowArea.getY(), w,
                                         rowArea.getHeight());
        if (perRow > 1)
            row = row.reduced (1, 0);
        // Zero after a whole row makes the next control open a new line too, instead of landing
        // beside it.
        inRow = c->wholeRow ? 0 : inRow + 1;
        if (c->combo != nullptr)
        {
            if (rowColumns > 1)
            {
                // Columns leave no room for a caption, so it gets empty bounds.
                c->label->setBounds ({});
                // Without its label the name tells what the box is, unless it says more already.
                if (c->combo->getTooltip().isEmpty())
                    c->combo->setTooltip (c->name);
            }
            else
            {
                // The caption takes a third of the row, at most 56 pixels: 40 of 120, but 56 of
                // 240.
                c->label->setBounds (row.removeFromLeft (juce::jmin (row.getWidth() / 3, 56)));
                c->label->setJustificationType (juce::Justification::centredLeft);
            }
            c->combo->setBounds (row);
        }
        else if (c->toggle != nullptr)
            c->toggle->setBounds (row);
        else if (!c->buttons.empty())
        {
            const int n = (int) c->buttons.size();
            const int bw = row.getWidth() / n;
            // The last button takes what the division left over: 100 pixels for three buttons
            // gives two slots of 33, trimmed to 31, and a last button of 34.
            for (int i = 0; i < n; ++i)
                c->buttons[(size_t) i]->setBounds (i == n - 1 ? row : row.removeFromLeft (bw).reduced (1, 0));
        }
    }
    if (part == Part::rowsOnly)
        return;
    int knobs = 0;
    for (auto& c : controls)
        knobs += !c->fullRow && c->isShownNow() ? 1 : 0;
    // Rounds up: 7 knobs in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (knobs + columns - 1) / columns;
    // Shrinks the knobs until all rows fit: three rows in 200 pixels lower a height of 80 to 66.
    // The check also avoids dividing by zero when no knob is shown.
    if (rows > 0)
        knobHeight = juce::jmin (knobHeight, area.getHeight() / rows);
    const int cellW = area.getWidth() / columns;
    int index = 0;
    juce::Rectangle<int> line;
    for (auto& c : controls)
    {
        if (c->fullRow || !c->isShownNow())
            continue;
        if (index % columns == 0)
            line = area.removeFromTop (juce::jmin (knobHeight, area.getHeight()));
        auto cell = juce::Rectangle<int> (line.getX() + (index % columns) * cellW, line.getY(), cellW, line.getHeight());
        // The caption is cut off the bottom first and the knob fills the rest, so a 66 pixel cell
        // leaves 54 for the knob and its value box.
        c->label->setBounds (cell.removeFromBottom (juce::jmin (12, cell.getHeight())));
        c->knob->setBounds (cell);
        ++index;
    }
}
