/*
 * Checks the Pan3D panel's captions and its mono switch in the layout the editor gives itself,
 * since no bounds are set here. The helpers find a child by its displayed text and can write the
 * panel to a PNG. The test goes through style and placement, then clicks the switch and follows
 * the change to the published state and the scene, and finally collapses the panel.
 */
#include "effecteditors/Pan3DInternalEffect.h"

#include "widgets/ThemedButtons.h"

#include <gtest/gtest.h>

namespace
{
// Returns the first direct child of type T whose text matches exactly, or nullptr; grandchildren
// are not searched, hidden children are. The if constexpr keeps getButtonText() from being
// compiled for labels, which have no such method.
template <typename T>
T* childWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* ch : parent.getChildren())
        if (auto* t = dynamic_cast<T*> (ch))
        {
            if constexpr (std::is_base_of_v<juce::Label, T>)
            {
                if (t->getText() == text)
                    return t;
            }
            else if (t->getButtonText() == text)
                return t;
        }
    return nullptr;
}

void savePng (juce::Component& c, const char* path)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    juce::File file (path);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old shot has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (img, out);
}
} // namespace

TEST (Pan3DPanelTexts, CaptionsSwitchesAndTheirStyleFollowTheLayout)
{
    Pan3DInternalEffect editor;
    // Runs only when the variable names a directory, so a normal run writes no file.
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOTS", {}); dir.isNotEmpty())
        savePng (editor, (dir + "/pan3d.png").toRawUTF8());

    struct LabelCase
    {
        const char* text;
        juce::Justification justification;
    };
    for (const auto& c : {LabelCase{"Mode", juce::Justification::centredLeft},
                          LabelCase{"Mono Input", juce::Justification::centredLeft},
                          LabelCase{"Speed", juce::Justification::centred},
                          LabelCase{"Strength", juce::Justification::centred}})
    {
        auto* label = childWithText<juce::Label> (editor, c.text);
        ASSERT_NE (label, nullptr) << c.text;
        EXPECT_TRUE (label->isVisible()) << c.text << ": shown while expanded, whatever the sync switch says";
        EXPECT_EQ (label->getJustificationType(), c.justification) << c.text;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.0f) << c.text;
        EXPECT_TRUE (label->getFont().isBold()) << c.text;
        EXPECT_EQ (label->getHeight(), 11) << c.text;
    }
    // The Mono caption sits over its switch: 11 px, a 4 px gap, then the 22 px switch.
    auto* monoLabel = childWithText<juce::Label> (editor, "Mono Input");
    auto* mono = childWithText<Virodad::ThemedControls::ToggleButton> (editor, "Mono");
    ASSERT_NE (mono, nullptr) << "the Mono switch is a themed toggle reading \"Mono\"";
    ASSERT_NE (monoLabel, nullptr);
    // With the caption at y, the switch starts at y + 15 and ends at y + 37.
    EXPECT_EQ (mono->getY(), monoLabel->getBottom() + 4);
    EXPECT_EQ (mono->getHeight(), 22);
    EXPECT_TRUE (mono->getToggleState());
    EXPECT_EQ (mono->getTooltip(),
               "Sum the input to mono before positioning it, so the original stereo image does not blur the movement.");

    // Clicking it writes the state and hands it on, and the scene shows both sources.
    int published = 0;
    juce::var last;
    editor.onStateChanged = [&] (const juce::var& s) { ++published; last = s; };
    mono->triggerClick();
    // triggerClick() only posts a message; the click is handled once this loop dispatches it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GE (published, 1);
    EXPECT_FALSE ((bool) last["monoInput"]);
    EXPECT_FALSE (editor.getScene().isMono());

    // Collapsed, the captions go with the controls.
    editor.setCollapsed (true);
    // No resized() call comes before this, so setCollapsed() itself has to hide the captions.
    EXPECT_FALSE (monoLabel->isVisible());
    EXPECT_FALSE (childWithText<juce::Label> (editor, "Speed")->isVisible());
}
