// The open settings column follows its slot's record whenever the strip lays
// it out: a kind change applies the kind's defaults and the column shows them.

#include "rack/RackModulatorPanelController.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace RackSlotStyle;

namespace
{
struct ColumnHost : juce::Component
{
    RackModulatorPanelController strip{this};
    ColumnHost()
    {
        setSize (420, 300);
        strip.setExpanded (true);
    }
    void resized() override { strip.layoutSlots (getLocalBounds(), 0); }
};
} // namespace

TEST (ModulatorColumnRecord, AKindChangeShowsTheNewKindsDefaultsAndTooltips)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    ColumnHost host;
    host.strip.applyKindChoice (0, Oscillator);
    host.resized();
    auto* division = dynamic_cast<juce::ComboBox*> (host.strip.findSlotControl (0, "division"));
    auto* retrigger = dynamic_cast<juce::Button*> (host.strip.findSlotControl (0, "retrigger"));
    ASSERT_NE (division, nullptr);
    ASSERT_NE (retrigger, nullptr);
    division->setSelectedId (16, juce::sendNotificationSync); // "1/4", as a user picks it
    ASSERT_EQ (host.strip.getSlots()[0].syncDivision, 16);

    host.strip.applyKindChoice (0, StepSequencer); // defaults: division 64 ("1/16"), rate 8 Hz
    host.resized();
    EXPECT_EQ (host.strip.getSlots()[0].syncDivision, 64);
    EXPECT_EQ (division->getSelectedId(), 64) << "the box shows the record";
    EXPECT_EQ (division->getTooltip(), "The note value one step lasts while Sync is on.");
    EXPECT_EQ (retrigger->getTooltip(), "Restart the pattern from step 1 on note-on (off = free-running)");

    // Captions are small knob labels: centred, two points under the given size.
    for (const char* name : {"strengthLabel", "stepcountLabel", "glideLabel"})
    {
        auto* label = dynamic_cast<juce::Label*> (host.strip.findSlotControl (0, name));
        ASSERT_NE (label, nullptr) << name;
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred) << name;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 10.0f) << name;
    }

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto image = host.createComponentSnapshot (host.getLocalBounds());
        juce::File (dir).createDirectory();
        juce::FileOutputStream out (juce::File (dir).getChildFile ("ModulatorColumnStepSequencer.png"));
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
