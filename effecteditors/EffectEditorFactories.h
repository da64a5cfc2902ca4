#pragma once

// Fills the editor factories of both effect registries with the built-in
// editor panels (after filling the registries themselves). Programs with
// views call it once at start-up; without it the factories stay empty.
// Message thread; later calls change nothing.
void registerBuiltInEffectEditors();
