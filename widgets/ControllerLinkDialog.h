#pragma once

#include "widgets/FineDragSlider.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/NumericEditor.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

namespace MappedControlHelpers
{
struct ControllerMappingTrackInfo
{
    int trackIndex = 0;
    juce::String name;
};

struct ControllerMappingTrackLevels
{
    float level1 = 0.0f, level2 = 0.0f;
};

// Sidechain sources for the dialog, installed by the shell.
std::function<std::vector<ControllerMappingTrackInfo>()>& trackListProvider();
std::function<ControllerMappingTrackLevels (int trackIndex, bool preFader)>& trackLevelsProvider();

// Shows the dialog in a window titled "Controller Mapping".
void launchControllerLinkDialog (const juce::String& displayName, const LinkList& links,
                                 std::function<void (const LinkList&)> apply);

// The "Controller Mapping" window of one mapped control: its list of links,
// the selected link's fields, a live preview and learn. Every edit reaches
// the control at once through applyLinks. Message thread, except the two
// hand-overs named below.
class ControllerLinkDialogMockup : public juce::Component, public juce::ListBoxModel, private Virodad::UiClockedTimer
{
public:
    ControllerLinkDialogMockup (LinkList links, std::function<void (const LinkList&)> applyLinks);
    ~ControllerLinkDialogMockup() override;

    // The open dialog, or null.
    static ControllerLinkDialogMockup* instance();

    // Any thread: posts itself to the message thread when called elsewhere.
    void feedPreviewCC (int controller, int value);
    // Message thread: the learn capture of a CC; true when it was taken.
    bool offerLearnCc (int channel, int controller, int value, const juce::String& deviceName);
    // MIDI input thread: true when an open dialog is learning a CC, which is
    // then captured on the message thread. Never blocks; the armed flag is
    // set by the dialog on the message thread and taken by the first CC.
    // deviceName runs on the message thread, before the capture.
    static bool offerLearnCcFromMidiThread (int channel, int controller, int value,
                                            std::function<juce::String()> deviceName = {});
    // MIDI input thread: the open dialog's preview and activity lamps follow
    // the CC; nothing is posted while no dialog is open.
    static void feedPreviewFromMidiThread (int controller, int value);

    bool keyPressed (const juce::KeyPress&) override;

    int getNumRows() override { return (int)links.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void addLink();
    void removeSelectedLink();
    void close();
    void setLearning (bool on);
    bool isLearning() const noexcept { return learnButton.getToggleState(); }

    const LinkList& getLinks() const noexcept { return links; }
    int getSelectedIndex() const noexcept { return selectedIndex; }

    // The editors, for the owner's tests and tutorials.
    juce::TextEditor nameEditor, shortcutEditor;
    Virodad::NumericEditor ccEditor, outMinEditor, outMaxEditor, stepEditor, sensitivityEditor, attackEditor,
        releaseEditor;
    juce::ComboBox typeBox, inputBox, channelBox, formulaBox, takeoverBox, trackBox, tapBox;
    juce::TextButton learnButton{"Learn"}, percentButton{"%"}, addButton{"+ Add Link"}, removeButton{"Remove"},
        closeButton{"Close"};
    juce::Label statusLabel;

    struct MappingPreview : juce::Component
    {
        int mode = 0;
        float inputValue = 0.0f;
        bool hasInput = false;
        void setInput (float v);
        void paint (juce::Graphics&) override;
    } preview;

    // The source track's two levels beside its combo box.
    struct ScTrackMeter : juce::Component
    {
        float level1 = 0.0f, level2 = 0.0f;
        void setLevels (float a, float b);
        void paint (juce::Graphics&) override;
    } trackMeter;

    // Lit while the scaled sidechain level is at least a half.
    struct ScSensLed : juce::Component
    {
        bool lit = false;
        void setLit (bool on);
        void paint (juce::Graphics&) override;
    } sensitivityLamp;

    // One list row's strength bar.
    class LinkRowComponent : public juce::Component
    {
    public:
        explicit LinkRowComponent (ControllerLinkDialogMockup& owner);
        void setRow (int row, float strength);
        int getRow() const noexcept { return rowIndex; }
        Virodad::FineDragSlider& getStrengthBar() noexcept { return strength; }
        void resized() override;

    private:
        ControllerLinkDialogMockup& owner;
        Virodad::FineDragSlider strength;
        int rowIndex = -1;
    };

    // Field labels, in the order of the rows.
    juce::Label nameLabel, typeLabel, inputLabel, channelLabel, ccLabel, shortcutLabel, trackLabel, tapLabel,
        sensitivityLabel, attackLabel, releaseLabel, formulaLabel, takeoverLabel, rangeLabel, stepLabel, previewLabel;

    juce::Rectangle<int> getLeftPanel() const noexcept { return leftPanel; }
    juce::Rectangle<int> getRightPanel() const noexcept { return rightPanel; }
    juce::ListBox& getList() noexcept { return list; }

    bool isSensitivityLampLit() const noexcept { return sensitivityLamp.lit; }
    bool isActivityLampLit (int index) const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    void commitEditorsToLink();
    void loadLinkIntoEditors (int index);
    void rebuildFormulaList (int linkType, int keepId);
    void rebuildInputList (const juce::String& device);
    void rebuildTrackList (int trackIndex);
    void updatePreviewMode();
    void updateFieldVisibility();
    void refreshList();
    int currentType() const { return typeBox.getSelectedId(); }

    LinkList links;
    std::function<void (const LinkList&)> applyLinks;
    juce::ListBox list;
    int selectedIndex = -1;
    bool loadingEditors = false;
    bool rebuildingList = false;
    std::map<int, juce::uint32> lastCcActivity;
    std::map<int, bool> activityLampState;
    juce::Label title, subtitle;
    juce::Rectangle<int> leftPanel, rightPanel;

    void setStrength (int row, float value);
};
} // namespace MappedControlHelpers
