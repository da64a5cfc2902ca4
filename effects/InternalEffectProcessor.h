#pragma once

#include "effects/framework/InternalEffectProcessor.h"

// The engine's name for the transport record a built-in effect receives.
using EffectTransportInfo = TransportInfo;
