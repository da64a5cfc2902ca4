#pragma once

class InternalEffectRegistry;

// The editors of the gain, dynamics, time and analysis effects, kept apart
// from the other built-in editors; called by registerBuiltInEffectEditors.
void registerDynamicsEditors (InternalEffectRegistry& registry);
