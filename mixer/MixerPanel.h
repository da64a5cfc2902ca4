#pragma once

#include "mixer/MixerIntents.h"

#include <juce_gui_basics/juce_gui_basics.h>

// First forms of the mixer and routing-graph views: so far only the hand-over
// of every intent they produce to the presenter's callback.
class MixerPanel : public juce::Component
{
public:
    Virodad::Mixer::IntentForwarder intents;
    void sendIntent (const Virodad::Mixer::Intent& intent) const { intents.send (intent); }
};

class RoutingGraphPanel : public juce::Component
{
public:
    Virodad::Mixer::IntentForwarder intents;
    void sendIntent (const Virodad::Mixer::Intent& intent) const { intents.send (intent); }
};
