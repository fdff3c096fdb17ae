/*
 * Checks PlayerDataFolder as a plain function of two strings, the XDG data folder and the home
 * folder, so no case has to touch the process environment.
 */
#include "app/data_folder.h"

#include <gtest/gtest.h>

TEST(PlayerDataFolder, FollowsTheXdgBaseDirectoryRules) {
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data", "/home/p", "/data/innerline"},
      {"/data/", "/home/p", "/data/innerline"},
      {nullptr, "/home/p", "/home/p/.local/share/innerline"},
      {"", "/home/p", "/home/p/.local/share/innerline"},
      // A relative path is invalid there and ignored, never taken from the working folder.
      {"data", "/home/p", "/home/p/.local/share/innerline"},
      {"./data", "/home/p", "/home/p/.local/share/innerline"},
      {"../x", "/home/p", "/home/p/.local/share/innerline"},
      {"~/data", "/home/p", "/home/p/.local/share/innerline"},
      {"data", nullptr, ""},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // A null pointer cannot be made into a std::string, so unset values get a label.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // Both sides are normalized, so "/data/" and "/data" compare equal; an empty path means no
    // folder could be derived.
    EXPECT_EQ(PlayerDataFolder(c.xdg, c.home).lexically_normal(),
              std::filesystem::path(c.expected).lexically_normal());
  }
}
