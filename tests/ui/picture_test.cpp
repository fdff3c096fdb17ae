/*
 * Loads scenes whose Image components refer to PNG files by "picture:Name" and checks the decoded
 * pixels, the sharing between images and the load errors. A name stands for pictures/Name.png
 * below the world's folder, so the file has to be written before the scene is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/png.h"
#include "platform/ui/graphic.h"
#include "ui/ui_world.h"

namespace {

void WriteIcon(UiWorld& world, const std::string& name) {
  // 2×1: a red pixel, then a half-transparent green one.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128};
  std::filesystem::create_directories(world.dir / "pictures");
  std::string error;
  // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper; the
  // calling test goes on.
  ASSERT_TRUE(WritePng((world.dir / ("pictures/" + name + ".png")).string(), 2, 1, rgba, error))
      << error;
}

std::string ImageWith(const std::string& picture) {
  // The reference is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
  return R"({"name": "Icon", "components": [{"type": "Image", "picture": ")" + picture + R"("}]})";
}

}  // namespace

TEST(Pictures, ImagesShareTheDecodedPng) {
  UiWorld world;
  WriteIcon(world, "Speaker");
  world.Load(
      ImageWith("picture:Speaker") + ", " +
      R"({"name": "Again", "components": [{"type": "Image", "picture": "picture:Speaker"}]})");
  auto* a = world.Find("Icon")->GetComponent<Image>();
  auto* b = world.Find("Again")->GetComponent<Image>();
  ASSERT_NE(a->picture, nullptr);
  EXPECT_EQ(a->picture, b->picture);  // decoded once
  EXPECT_EQ(a->picture->width, 2);
  EXPECT_EQ(a->picture->height, 1);
  // The green pixel keeps 255 beside its alpha of 128: colours are stored as in the file, not
  // multiplied by alpha.
  EXPECT_EQ(a->picture->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
}

TEST(Pictures, MissingOrBrokenFilesAreLoadErrorsAtTheField) {
  const struct {
    const char* reference;
    const char* expected;
  } cases[] = {
      {"picture:None",
       "objects[0].components[0].picture (object \"Icon\", type Image): "
       "pictures/None.png: cannot be read"},
      {"picture:Broken", "pictures/Broken.png: not a PNG picture"},
      {"sprite:Dot", "expected a reference \"picture:Name\""},
  };
  for (const auto& c : cases) {
    // A new world for each case keeps the log separate, so front() is this case's own first error.
    UiWorld world;
    world.dir.Write("pictures/Broken.png", "not a png at all");
    world.dir.Write("s.json", R"({"objects": [)" + ImageWith(c.reference) + "]}");
    EXPECT_EQ(world.engine.scenes().LoadSceneFileImmediate("s.json", LoadSceneMode::Single),
              nullptr);
    ASSERT_FALSE(world.engine.log().Errors().empty()) << c.reference;
    EXPECT_NE(world.engine.log().Errors().front().find(c.expected), std::string::npos)
        << world.engine.log().Errors().front();
  }
}
