#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One octave of keys with the scale's notes lit and the root marked.
class ScaleKeyboardVisualizer : public juce::Component
{
public:
    // True when anything changed (and a repaint was asked for).
    bool setScale (int root, int scaleIndex, const juce::String& label);
    int getRoot() const noexcept { return root; }
    int getScaleIndex() const noexcept { return scaleIndex; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isLit (int pitchClass) const;

    void paint (juce::Graphics&) override;

private:
    int root = 0, scaleIndex = 0;
    juce::String label;
};

// The pulses of one bar, grouped into beats.
class RhythmPatternVisualizer : public juce::Component
{
public:
    bool setSignature (int numerator, int denominator);
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }

    void paint (juce::Graphics&) override;

private:
    int numerator = 4, denominator = 4;
};

// How the pulses of a bar group into beats: 7/8 is 2 + 2 + 3, 4/4 is 2 + 2.
std::vector<int> beatGroupsFor (int numerator, int denominator);
// "7/8" gives 7 and 8; no "/" after a first character, or a value of 0 or less, gives 4.
void parseSignatureText (const juce::String& text, int& numerator, int& denominator);

// The toolbar's key, scale and signature call-out. It borrows the shell's three
// boxes (they keep their own change handling there) and hands them back, without a
// parent, when it goes. Message thread.
class MusicalSettingsPopupContent : public juce::Component, private juce::ComboBox::Listener
{
public:
    MusicalSettingsPopupContent (juce::Component& key, juce::Component& scale, juce::Component& signature, bool lanesVisible);
    ~MusicalSettingsPopupContent() override;

    std::function<void()> onToggleLanes;

    // One row off the top: 32 px, the label in a 78 px column, the control 3 px in.
    static void layoutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& control);
    void resized() override;

    juce::TextButton& getLanesButton() noexcept { return lanesButton; }
    const ScaleKeyboardVisualizer& getKeyboard() const noexcept { return keyboard; }
    const RhythmPatternVisualizer& getRhythm() const noexcept { return rhythm; }
    void refreshVisualizers();

private:
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Component &keyComponent, &scaleComponent, &signatureComponent;
    juce::ComboBox *keyBox, *scaleBox, *signatureBox;
    juce::Label keyLabel, scaleLabel, signatureLabel;
    juce::TextButton lanesButton;
    ScaleKeyboardVisualizer keyboard;
    RhythmPatternVisualizer rhythm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MusicalSettingsPopupContent)
};
