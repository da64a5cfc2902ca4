#pragma once

#include "widgets/FineDragSlider.h"
#include "widgets/ThemedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The rows of the preferences window's property list. Each shows the value
// its creator handed in and reports the user's edits through callbacks; none
// stores anything but its own copy. Message thread.
namespace Virodad::PreferenceRows
{
// The value area of a row: from min(200, width / 2) to the right edge, one
// pixel shorter than the row.
juce::Rectangle<int> valueArea (const juce::Component& row);
// Row fill, bottom line and the label left of the value area.
void paintPropertyRow (juce::Graphics& g, juce::PropertyComponent& row);

// The family's base: the shared row look; one control fills the value area.
class Row : public juce::PropertyComponent
{
public:
    Row (const juce::String& label, int height = 25);
    void paint (juce::Graphics&) override;
    void resized() override;
    void refresh() override {}

protected:
    juce::Component* control = nullptr; // the one control, laid out by resized
};

// A combo row: items from 1; the first selection is made without notification.
class ComboRow : public Row
{
public:
    explicit ComboRow (const juce::String& label);
    juce::ComboBox& getCombo() noexcept { return combo; }

protected:
    virtual void chosen (int id) = 0;
    ThemedControls::ComboBox combo;
};

class ThemedChoicePropertyComponent : public Row, private juce::Value::Listener
{
public:
    ThemedChoicePropertyComponent (juce::Value& value, const juce::String& label, const juce::StringArray& choices,
                                   const juce::Array<juce::var>& values);
    ~ThemedChoicePropertyComponent() override;
    void refresh() override;
    juce::ComboBox& getCombo() noexcept { return combo; }

private:
    void valueChanged (juce::Value&) override { refresh(); }
    juce::Value value;
    juce::StringArray choices;
    juce::Array<juce::var> values;
    ThemedControls::ComboBox combo;
};

class ThemedBooleanPropertyComponent : public Row, private juce::Value::Listener
{
public:
    ThemedBooleanPropertyComponent (juce::Value& value, const juce::String& label, const juce::String& buttonText);
    ~ThemedBooleanPropertyComponent() override;
    void refresh() override;
    juce::ToggleButton& getButton() noexcept { return button; }

private:
    void valueChanged (juce::Value&) override { refresh(); }
    juce::Value value;
    juce::ToggleButton button;
};

class PreferencesNotePropertyComponent : public juce::PropertyComponent
{
public:
    PreferencesNotePropertyComponent (const juce::String& text, int height, std::function<juce::String()> provider = {});
    void paint (juce::Graphics&) override;
    // The height the text needs at that row width, margins included.
    static int neededHeight (const juce::String& text, int rowWidth);
    void refresh() override {}
    juce::String currentText() const { return provider ? provider() : text; }

private:
    juce::String text;
    std::function<juce::String()> provider;
};

class BackupIntervalPropertyComponent : public ComboRow
{
public:
    BackupIntervalPropertyComponent (const juce::String& current, std::function<void (const juce::String&)> onChange);

private:
    void chosen (int id) override;
    juce::String stored;
    std::function<void (const juce::String&)> onChange;
};

class ClipContentColorPropertyComponent : public ComboRow
{
public:
    ClipContentColorPropertyComponent (juce::String current, std::function<void (const juce::String&)> onChange);

private:
    void chosen (int id) override;
    juce::String stored;
    std::function<void (const juce::String&)> onChange;
};

class SidebarColorModePropertyComponent : public ComboRow
{
public:
    SidebarColorModePropertyComponent (juce::String mode, std::function<void (const juce::String&)> onChange);

private:
    void chosen (int id) override;
    juce::String stored;
    std::function<void (const juce::String&)> onChange;
};

class FocusDimPropertyComponent : public ComboRow
{
public:
    FocusDimPropertyComponent (int percent, std::function<void (int)> onChange);
    static int itemIdFor (int percent);

private:
    void chosen (int id) override;
    std::function<void (int)> onChange;
};

class PlaybackTimeFontPropertyComponent : public ComboRow
{
public:
    PlaybackTimeFontPropertyComponent (const juce::String& label, const juce::String& current,
                                       std::function<void (const juce::String&)> onChange);

private:
    void chosen (int id) override;
    juce::StringArray keys;
    std::function<void (const juce::String&)> onChange;
};

class TypographyPresetPropertyComponent : public ComboRow
{
public:
    TypographyPresetPropertyComponent (const juce::String& label, juce::String current,
                                       std::function<void (const juce::String&)> onChange,
                                       std::function<void()> afterChange, bool allowInherit);

private:
    void chosen (int id) override;
    juce::String stored;
    std::function<void (const juce::String&)> onChange;
    std::function<void()> afterChange;
    bool allowInherit;
};

// A slider row: clicks, keys and the text box report at once, a drag once at its end.
class SliderRow : public Row
{
public:
    SliderRow (const juce::String& label, double minimum, double maximum, const juce::String& suffix, double initial);
    juce::Slider& getSlider() noexcept { return slider; }

protected:
    virtual void report (double value) = 0;
    FineDragSlider slider;
    bool dragging = false;
};

class MidiRecordOffsetPropertyComponent : public SliderRow
{
public:
    MidiRecordOffsetPropertyComponent (int milliseconds, int limit, std::function<void (int)> onChange);

private:
    void report (double value) override;
    std::function<void (int)> onChange;
};

class TrackLaneTintPropertyComponent : public SliderRow
{
public:
    TrackLaneTintPropertyComponent (int percent, std::function<void (int)> onChange);

private:
    void report (double value) override;
    std::function<void (int)> onChange;
};

class UiScalePropertyComponent : public SliderRow
{
public:
    UiScalePropertyComponent (float scale, std::function<void (float)> onChange);

private:
    void report (double value) override;
    std::function<void (float)> onChange;
};

class ProjectsFolderPropertyComponent : public Row
{
public:
    ProjectsFolderPropertyComponent (juce::String path, std::function<void (const juce::String&)> onChange);
    void resized() override;
    void refresh() override;
    void setFolder (const juce::String& path);
    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    void commitEditorText();
    void showFolderChooser();
    static juce::String displayForm (const juce::String& path);
    juce::String stored;
    std::function<void (const juce::String&)> onChange;
    juce::TextEditor editor;
    juce::TextButton browse;
    std::unique_ptr<juce::FileChooser> chooser;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectsFolderPropertyComponent)
};
} // namespace Virodad::PreferenceRows
