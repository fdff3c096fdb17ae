// The OpenGL ES 3.0 API (WebGL2 in the browser). Only platform/gl and the SDL backend include it.
#pragma once

#include <GLES3/gl3.h>
