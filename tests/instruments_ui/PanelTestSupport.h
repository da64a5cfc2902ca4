#pragma once

#include "support/TemporaryHome.h"
#include "widgets/NoteSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace PanelTest
{
// The component and its children painted into an image of its size.
inline juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::File goldenFile (const char* name)
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden").getChildFile (name);
}

// Panels seed factory presets into the Documents folder: a fixture takes a
// home of its own unless the test made one (a home in the temporary folder) already.
struct HomeUnlessGiven
{
    HomeUnlessGiven()
    {
        const juce::File current (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
        if (!current.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
            home.emplace();
    }
    std::optional<VirodadTest::TemporaryHome> home;
};
// The shared note picker when one is open in a call-out on the desktop.
inline NoteSelector* openNotePicker()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i));
            box != nullptr && box->isVisible() && box->getNumChildComponents() > 0)
            if (auto* picker = dynamic_cast<NoteSelector*> (box->getChildComponent (0)))
                return picker;
    return nullptr;
}
} // namespace PanelTest
