// The one place where every component and resource type of the game is registered.
#pragma once

class ComponentRegistry;

void RegisterGameTypes(ComponentRegistry& registry);
