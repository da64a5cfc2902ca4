#pragma once

// Puts the built-in instruments' panels into the rack's panel registry.
// Message thread; repeated calls change nothing.
void registerInstrumentPanels();
