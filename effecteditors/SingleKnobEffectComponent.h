#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"

// The editor of an effect with one continuous control: the amount knob in
// percent under its name, an optional view below it (shown only when the
// panel is tall enough) and room for a subclass's own controls on top.
// State records with `amount` (0..1) and optionally `enabled`.
template <typename State> class SingleKnobEffectComponent : public AudioRecordEditor<State>
{
public:
    MappedKnob& getKnob() const noexcept { return *knobControl->knob; }
    juce::Label& getKnobLabel() const noexcept { return *knobControl->label; }
    EditorVisualizer* getView() const noexcept { return view; }
    int getContentHeight() const noexcept { return contentHeight; }

protected:
    SingleKnobEffectComponent (const char* typeId, const juce::String& name, double defaultPercent, float labelSize,
                               bool labelBold)
        : AudioRecordEditor<State> (typeId)
    {
        auto& c = this->parts.controls;
        knobControl = &c.addKnob (name, 0.0, 100.0, defaultPercent, "%", 0,
                                  [this] { return this->record.amount * 100.0; },
                                  [this] (double v) { this->record.amount = (float) (v / 100.0); });
        auto& k = *knobControl->knob;
        k.parameterId = "amount";
        k.setComponentID (name);
        k.setTooltip ("How much of the effect is applied.");
        k.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
        MappedControlHelpers::styleSmallLabel (*knobControl->label, name, juce::Colours::transparentBlack, labelSize,
                                               labelBold);
        colourValueBox();
        this->setSize (100, 320);
    }

    void lookAndFeelChanged() override
    {
        AudioRecordEditor<State>::lookAndFeelChanged();
        colourValueBox();
    }

    // After every change of the state record (restore, knob, own controls).
    virtual void syncExtraControls() {}
    // May take rows from the top of the knob column.
    virtual void layoutExtraControls (juce::Rectangle<int>& area) { juce::ignoreUnused (area); }

    void setView (EditorVisualizer& v)
    {
        view = &v;
        this->addChildComponent (v);
    }

    void pushTargets() override { syncExtraControls(); }

    void applyPanelRules() override
    {
        if (view == nullptr)
            return;
        view->setMutedByPanel (this->isDrawnMuted());
        if (this->isCollapsed())
            view->setVisible (false);
        else
            view->setVisible (viewFits);
    }

    void layoutBody (juce::Rectangle<int> body) override
    {
        contentHeight = body.getHeight();
        auto r = body;
        layoutExtraControls (r);
        const int v = contentHeight - 202;
        viewFits = view != nullptr && v > 20 && r.getHeight() > v + 90;
        if (viewFits)
        {
            view->setBounds (r.getX() + 2, r.getBottom() - v, juce::jmax (r.getWidth() - 4, 0), v);
            r.removeFromBottom (v);
        }
        applyPanelRules();
        const int k = juce::jmin (juce::jmax ((r.getHeight() - 90) / 2, 0), r.getHeight());
        auto block = juce::Rectangle<int> (r.getX(), r.getY() + k, r.getWidth(), juce::jmin (r.getHeight() - k, 90));
        knobControl->label->setBounds (block.removeFromTop (juce::jmin (10, block.getHeight())));
        knobControl->knob->setBounds (block.reduced (4, 0));
    }

private:
    void colourValueBox()
    {
        knobControl->knob->setColour (juce::Slider::textBoxTextColourId, ThemePalette::instance().text.label);
    }

    EditorControls::Control* knobControl = nullptr;
    EditorVisualizer* view = nullptr;
    int contentHeight = 0;
    bool viewFits = false;
};
