#pragma once

#include "widgets/MappedKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// The controls of one effect editor, each bound to one value of the editor's
// state record through a reader and a writer in the control's own units
// (percent for fractions, Hz, dB, an index for choices). `pull` writes every
// control from the record without notifications, so a restore reports
// nothing; a user's change writes its value through the writer and calls
// onEdited once. Enable and visibility rules are applied together, from the
// slot's muted and collapsed flags and each control's own rule. Message thread.
class EditorControls
{
public:
    enum class Kind
    {
        knob,
        choice,
        toggle,
        buttons
    };

    struct Control
    {
        Kind kind = Kind::knob;
        juce::String name;
        std::unique_ptr<MappedKnob> knob;
        std::unique_ptr<juce::ComboBox> combo;
        std::unique_ptr<juce::Button> toggle;
        std::vector<std::unique_ptr<juce::TextButton>> buttons;
        std::unique_ptr<juce::Label> label;
        std::function<double()> read;
        std::function<void (double)> write;
        // Extra conditions; empty means always.
        std::function<bool()> shownWhen, enabledWhen;
        bool staysEnabledWhenMuted = false; // a switch the panel keeps at hand on a muted slot
        bool fullRow = false;
        bool wholeRow = false; // never packed with others
        std::vector<int> ids; // a coded box's item ids
        int fallbackId = 0;

        // The state key a knob stands for: modulation, automation and
        // controller links name the knob by it.
        // A knob whose key follows the state (a mode) asks parameterFor at each pull.
        std::function<juce::String()> parameterFor;
        Control& withParameter (const juce::String& id)
        {
            parameterFor = nullptr;
            if (knob != nullptr)
                knob->parameterId = id;
            return *this;
        }
        // The control's components (knob, box, toggle or buttons, and its label).
        std::vector<juce::Component*> parts() const;
        bool isShownNow() const;
        bool isEnabledNow() const;
    };

    explicit EditorControls (juce::Component& owner);

    // The value box under the knobs added after it is set; each editor has its own.
    struct ValueBox
    {
        int width = 50, height = 13;
        bool shown = true, editable = true;
    };
    void setValueBox (ValueBox box) noexcept { valueBox = box; }
    ValueBox getValueBox() const noexcept { return valueBox; }

    Control& addKnob (const juce::String& name, double min, double max, double defaultValue,
                      const juce::String& suffix, int decimals, std::function<double()> read,
                      std::function<void (double)> write);
    Control& addChoice (const juce::String& name, const juce::StringArray& items, std::function<double()> read,
                        std::function<void (double)> write);
    // A choice that controller links and keys reach under a fixed target id;
    // its right click offers the controller menu, whose reset picks resetItemId.
    Control& addMappedChoice (const juce::String& name, const juce::StringArray& items, const juce::String& targetId,
                              int resetItemId, std::function<double()> read, std::function<void (double)> write);
    Control& addToggle (const juce::String& name, std::function<double()> read, std::function<void (double)> write);
    // The same as a text button in the instrument-button look; its controller menu's reset switches it off.
    Control& addInstrumentToggle (const juce::String& name, std::function<double()> read, std::function<void (double)> write);
    // A tick box and its name in the themed dialog look (the box as wide as the text is high).
    Control& addCheckbox (const juce::String& name, std::function<double()> read, std::function<void (double)> write);
    // A box whose items carry their own ids; the value is the id, and a value
    // no item has shows `fallbackId`.
    Control& addCodedChoice (const juce::String& name, const juce::StringArray& items, const std::vector<int>& ids,
                             int fallbackId, std::function<double()> read, std::function<void (double)> write);
    // The same on a box the caller made and filled, its item ids the codes.
    Control& addCodedChoiceBox (std::unique_ptr<juce::ComboBox> box, const std::vector<int>& ids, int fallbackId,
                                std::function<double()> read, std::function<void (double)> write);
    // A row of radio buttons, one per item; the value is the pressed index.
    // With a reset action the buttons are mapped option buttons whose context menu offers "Reset".
    Control& addButtons (const juce::String& name, const juce::StringArray& items, std::function<double()> read,
                         std::function<void (double)> write, std::function<void()> reset = {});

    // Record to controls, without notifications.
    void pull();
    bool isPulling() const noexcept { return pulling; }

    // Enabled while not muted (and the control's rule), shown while not
    // collapsed (and its rule).
    void applyRules (bool muted, bool collapsed);

    Control* find (const juce::String& name) const;
    // The named knob's effective (modulated) value over 100, for pictures that
    // follow modulation; `fallback` when no such knob exists.
    float effectiveFraction (const juce::String& name, float fallback) const;
    // Gives the named knobs their parameter ids (names not found are skipped).
    void nameParameters (std::initializer_list<std::pair<const char*, const char*>> namesAndIds);
    // Gives the named controls' knob, box or switch its tooltip (names not found are skipped).
    void setTooltips (std::initializer_list<std::pair<const char*, const char*>> namesAndTips);
    const std::vector<std::unique_ptr<Control>>& all() const noexcept { return controls; }

    // Lays the shown controls out: full-row controls `rowColumns` to a row of
    // `rowHeight` (packed boxes drop their label; the name is the tooltip),
    // knobs in a grid of `columns` cells at most `knobHeight` high (label
    // under the knob), shrunk so every knob row fits.
    enum class Part
    {
        both,
        rowsOnly,
        knobsOnly
    };
    void layoutGrid (juce::Rectangle<int> area, int columns, int knobHeight = 58, int rowHeight = 22,
                     Part part = Part::both, int rowColumns = 1) const;

    std::function<void()> onEdited;
    // A knob's shown value moved without an edit (modulation, a link's
    // position): pictures that follow effective values refresh here.
    std::function<void()> onShownValueMoved;

private:
    Control& add (std::unique_ptr<Control> c);
    Control& addChoiceBox (std::unique_ptr<juce::ComboBox> box, const juce::String& name, const juce::StringArray& items,
                           std::function<double()> read, std::function<void (double)> write);
    void changed (Control& c, double value);

    juce::Component& owner;
    std::vector<std::unique_ptr<Control>> controls;
    bool pulling = false;
    ValueBox valueBox;
};
