// The stb image decoder and TrueType rasteriser, as the UI uses them (implementation in stb.cpp).
#pragma once

#include <stb/stb_image.h>
#include <stb/stb_truetype.h>
