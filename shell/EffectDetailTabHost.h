#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The "EQ" tab's page: holds the bottom detail view (not owned) at its full size.
class EffectDetailTabHost final : public juce::Component
{
public:
    EffectDetailTabHost() : juce::Component ("EQ") { setOpaque (true); }

    void setContent (juce::Component* view);
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> content;
};
} // namespace Virodad
