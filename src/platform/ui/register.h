// Registers the UI's component types with the loader.
#pragma once

class ComponentRegistry;

void RegisterUiTypes(ComponentRegistry& registry);
