#pragma once

#include "mixer/MixerIntents.h"

#include <juce_gui_basics/juce_gui_basics.h>

// First form of the routing graph's view: so far only the hand-over of every
// intent it produces to the presenter's callback.
class RoutingGraphPanel : public juce::Component
{
public:
    Virodad::Mixer::IntentForwarder intents;
    void sendIntent (const Virodad::Mixer::Intent& intent) const { intents.send (intent); }
};
