// Scripts for --input: one JSON object per line. A script the parser refuses names the line;
// one it accepts answers for Space on every frame it mentions.
#include <string>

#include "app/input_script.h"
#include "fuzz_targets.h"

int FuzzInputScript(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputScript script;
  std::string error;
  if (!script.Parse(text, error)) {
    if (error.rfind("line ", 0) != 0)
      FuzzFailure("input script", "a refused script does not name its line");
    return 0;
  }
  for (int frame = 0; frame < 64; ++frame) script.SpaceHeld(frame);
  return 0;
}
