// The stb image decoder, as the UI uses it (implementation in stb.cpp). The TrueType rasteriser
// runs only at build time, in tools/font_atlas.
#pragma once

#include <stb/stb_image.h>
