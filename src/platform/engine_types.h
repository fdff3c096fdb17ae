// The engine's own component types (renderers, camera, colliders, rigid bodies, the audio
// player, the view-model holder and the UI widgets), registered under their JSON type names.
#pragma once

class ComponentRegistry;

/// Registers every component type the engine provides; the game registers its own after these.
void RegisterEngineTypes(ComponentRegistry& registry);
