// Level links as a shared address would bring them: a link the decoder refuses says why, as
// "the level link ..."; one it accepts gives canonical text that stays canonical and a link
// that decodes to the same level and schedule again.
#include <string>

#include "fuzz_targets.h"
#include "session/level_link.h"

int FuzzLevelLink(const uint8_t* data, size_t size) {
  const std::string link(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<SharedLevel> shared = DecodeLevelLink(link, error);
  if (!shared) {
    if (error.rfind("the level link", 0) != 0)
      FuzzFailure("level link", "a refused link does not say that the level link is refused");
    return 0;
  }
  std::string again;
  const std::optional<std::string> canonical = CanonicalLevelText(shared->level, again);
  if (!canonical || *canonical != shared->level)
    FuzzFailure("level link", "an accepted level's text is not canonical");
  const std::optional<SharedLevel> back = DecodeLevelLink(LevelLinkAddress(*shared), again);
  if (!back || back->level != shared->level || back->schedule != shared->schedule)
    FuzzFailure("level link", "a level's own link does not bring the same level back");
  return 0;
}
