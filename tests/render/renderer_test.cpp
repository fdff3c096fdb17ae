// The renderer's order, sprites, trails, mesh uploads, bad meshes, shader errors and screenshots,
// checked on real pixels of an offscreen GLES context.
#include <fstream>
#include <set>

#include "platform/backends/gl/gl_program.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/render/render_queue.h"
#include "render/gl_fixture.h"
#include "support/allocation_count.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

namespace {

class Renderer2D : public GlTest {
 protected:
  // All squares share one sprite and one material and differ in colour, depth and order. The order
  // of the calls matters: it is the order of enabling, which decides ties between equal depths and
  // sorting orders.
  SpriteRenderer* AddSquare(const char* name, Color color, float z, int order) {
    GameObject* go = engine().CreateObject(name);
    go->transform().SetPosition({0, 0, z});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = engine().assets().GetSprite("Square");
    r->sharedMaterial = engine().assets().GetMaterial("Sprite");
    r->color = color;
    r->sortingOrder = order;
    return r;
  }
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// Red is enabled first, green second; both cover the middle of the screen.
struct SortCase {
  const char* name;
  // A smaller z is nearer to the camera, so -1 lies in front of -0.5.
  float redZ;
  int redOrder;
  float greenZ;
  int greenOrder;
  bool redOnTop;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would be shown as raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface and not TestWithParam, because the fixture already brings in ::testing::Test
// and a second copy of that base would be ambiguous.
class SpriteSorting : public Renderer2D, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SpriteSorting, NearerZThenHigherOrderThenLaterEnabledIsOnTop) {
  const SortCase& c = GetParam();
  AddSquare("Red", kRed, c.redZ, c.redOrder);
  AddSquare("Green", kGreen, c.greenZ, c.greenOrder);
  Draw();
  // Both squares cover the origin, so the colour there tells which was drawn last. The limits of
  // 200 and 50 leave room for small differences in the driver's output.
  const Rgba mid = At({0, 0});
  if (c.redOnTop) {
    EXPECT_GT(mid.r, 200);
    EXPECT_LT(mid.g, 50);
  } else {
    EXPECT_GT(mid.g, 200);
    EXPECT_LT(mid.r, 50);
  }
}

// Some cases set the rules against each other: in "ZBeatsSortingOrder" red has order 9 but z 1,
// and loses to green with order 0 at z 0. "LaterEnabledOnTop" ties on both values, so the order of
// creation alone decides.
INSTANTIATE_TEST_SUITE_P(Renderer, SpriteSorting,
                         ::testing::Values(SortCase{"RedNearer", 0.0f, 0, 1.0f, 0, true},
                                           SortCase{"GreenNearer", 1.0f, 0, 0.0f, 0, false},
                                           SortCase{"ZBeatsSortingOrder", 1.0f, 9, 0.0f, 0, false},
                                           SortCase{"HigherOrderOnTop", 0.0f, 2, 0.0f, 1, true},
                                           SortCase{"LaterEnabledOnTop", 0.0f, 0, 0.0f, 0, false},
                                           SortCase{"NegativeZIsNearer", -1.0f, 0, -0.5f, 5, true}),
                         test::ParamName());

TEST_F(Renderer2D, QueueSkipsDisabledRenderersAndInactiveObjects) {
  SpriteRenderer* a = AddSquare("A", kRed, 0, 0);
  SpriteRenderer* b = AddSquare("B", kGreen, 0, 0);
  // C goes by its object and A by its component: two separate ways out of the queue, and either
  // one must be enough.
  AddSquare("C", kGreen, 0, 0)->gameObject()->SetActive(false);
  a->SetEnabled(false);
  RenderQueue queue;
  queue.Build();
  ASSERT_EQ(queue.items().size(), 1u);
  EXPECT_EQ(queue.items()[0].renderer, b);
}

TEST_F(Renderer2D, SpriteShapesCoverTheirOwnArea) {
  // Each shape at 1 × 1 world units: drawn at its centre, and the circle not in its corners.
  const char* shapes[] = {"Dot", "Ring", "Glow", "Star", "Square", "Spark"};
  float x = -1.5f;
  for (const char* name : shapes) {
    GameObject* go = engine().CreateObject(name);
    go->transform().SetPosition({x, 2.0f, 0});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = engine().assets().GetSprite(name);
    ASSERT_NE(r->sprite, nullptr) << name;
    x += 0.6f;
    // At half scale a shape reaches 0.25 from its centre. With centres 0.6 apart this leaves gaps
    // of 0.1, so a sample cannot hit a neighbour by mistake.
    go->transform().SetLocalScale({0.5f, 0.5f, 1});
  }
  Draw();
  EXPECT_TRUE(Drawn({-1.5f, 2.0f})) << "circle centre";
  // The point is about 0.33 from the centre, beyond the circle's radius of 0.25 but still inside
  // the sprite's square.
  EXPECT_FALSE(Drawn({-1.5f + 0.23f, 2.23f})) << "circle corner";
  EXPECT_FALSE(Drawn({-0.9f, 2.0f})) << "ring hole";
  EXPECT_TRUE(Drawn({-0.9f + 0.2f, 2.0f})) << "ring band";
  EXPECT_TRUE(Drawn({-0.3f, 2.0f})) << "glow centre";
  EXPECT_TRUE(Drawn({0.3f, 2.0f})) << "star centre";
  EXPECT_FALSE(Drawn({0.3f + 0.2f, 2.0f - 0.2f})) << "between the star's points";
  EXPECT_TRUE(Drawn({0.9f + 0.22f, 2.22f})) << "square corner";
  EXPECT_TRUE(Drawn({1.5f, 2.0f})) << "spark core";
  EXPECT_TRUE(engine().log().Errors().empty());
}

TEST_F(Renderer2D, TrailDrawsARibbonAlongItsPath) {
  GameObject* go = engine().CreateObject("Ball");
  auto* trail = go->AddComponent<TrailRenderer>();
  // Far longer than the eleven frames below, so no point of the trail expires before it is drawn.
  trail->time = 10.0f;
  trail->startWidth = trail->endWidth = 0.4f;
  trail->startColor = trail->endColor = Color{1, 1, 1, 1};
  trail->sharedMaterial = engine().assets().GetMaterial("Trail");
  for (int i = 0; i <= 10; ++i) {
    go->transform().SetPosition({-2.0f + 0.4f * static_cast<float>(i), 1.0f, 0});
    // The trail gathers its points as frames run, so the object has to be moved before the frame
    // and not several times within one.
    engine().Frame(1.0f / 60.0f);
  }
  ASSERT_GE(trail->points().size(), 10u);
  Draw();
  // Steps of 0.3 against path points 0.4 apart put many samples between points, such as -1.8
  // between -2.0 and -1.6, so a trail drawn as separate dots would fail.
  for (float x = -1.8f; x < 1.8f; x += 0.3f) EXPECT_TRUE(Drawn({x, 1.0f})) << "x " << x;
  // A width of 0.4 around y = 1 covers 0.8 to 1.2; both of these points lie outside it.
  EXPECT_FALSE(Drawn({0, 1.5f}));
  EXPECT_FALSE(Drawn({0, 0.5f}));
}

TEST_F(Renderer2D, ChangedMeshIsUploadedAgainAndBadMeshIsSkippedWithAnError) {
  GameObject* go = engine().CreateObject("Quad");
  auto* filter = go->AddComponent<MeshFilter>();
  filter->SetQuad({1, 1});
  go->AddComponent<MeshRenderer>()->sharedMaterial = engine().assets().GetMaterial("Unlit");
  Draw();
  EXPECT_TRUE(Drawn({0, 0}));
  EXPECT_FALSE(Drawn({2, 0}));

  for (Vector3& v : filter->mesh->vertices) v.x += 2.0f;
  // The vertices were edited in place, so this call is what announces the change. The quad now
  // spans x 1.5 to 2.5, and the old place must be empty.
  filter->mesh->MarkChanged();
  Draw();
  EXPECT_FALSE(Drawn({0, 0}));
  EXPECT_TRUE(Drawn({2, 0}));

  filter->mesh->triangles.push_back(7);
  // Two valid indices follow the 7, which keeps the count a multiple of three. The mesh is then
  // bad solely because 7 is outside 0 to 3.
  filter->mesh->triangles.insert(filter->mesh->triangles.end(), {0, 1});
  filter->mesh->MarkChanged();
  Draw();
  // One bad index drops the whole mesh, including the good triangles that were drawn a moment ago.
  EXPECT_FALSE(Drawn({2, 0}));
  EXPECT_TRUE(engine().log().Contains("GL: a mesh of 4 vertices has triangle indices outside"));
}

TEST_F(Renderer2D, ClearsWithTheCameraBackgroundColour) {
  mCamera->backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
  Draw();
  const Rgba c = At({1, 1});
  // Exact values are fine here: 0 and 1 convert to 0 and 255 without rounding, and nothing else is
  // in the scene.
  EXPECT_EQ(c.b, 255);
  EXPECT_EQ(c.r, 0);
}

TEST_F(Renderer2D, UnknownShaderFallsBackToUnlitAndIsNamedOnce) {
  auto material = std::make_shared<Material>();
  material->name = "Odd";
  material->shader = "nosuchshader";
  GameObject* go = engine().CreateObject("Quad");
  go->AddComponent<MeshFilter>()->SetQuad({1, 1});
  go->AddComponent<MeshRenderer>()->sharedMaterial = material;
  Draw();
  // The second frame meets the same unknown shader again; the count below shows that it adds no
  // second error.
  Draw();
  EXPECT_TRUE(Drawn({0, 0}));
  int count = 0;
  for (const std::string& e : engine().log().Errors())
    count += e.find("materials/Odd.json: shader \"nosuchshader\"") != std::string::npos;
  EXPECT_EQ(count, 1);
}

TEST_F(Renderer2D, ShaderErrorsNameTheFileTheGlslVersionAndTheDriverLog) {
  GlProgram program;
  // The source has just a VERTEX part, and its one mistake is the undeclared name, so the driver's
  // message has to mention it.
  EXPECT_FALSE(program.Build("broken", "shaders/broken.glsl",
                             "#ifdef VERTEX\nvoid main() { gl_Position = nope; }\n#endif\n",
                             engine().log()));
  // Stops the test here on a mismatch, since the next line reads the first element.
  ASSERT_EQ(engine().log().Errors().size(), 1u);
  const std::string e = engine().log().Errors()[0];
  // The text ends after "ES 3", so a context of any 3.x version passes.
  EXPECT_NE(
      e.find(
          "GL: shaders/broken.glsl: the vertex shader does not compile (GLSL OpenGL ES GLSL ES 3"),
      std::string::npos)
      << e;
  EXPECT_NE(e.find("nope"), std::string::npos) << "the driver's log names the culprit: " << e;
}

TEST_F(Renderer2D, ScreenshotWritesAPngOfTheLastFrame) {
  TempDir dir;
  AddSquare("Red", kRed, 0, 0);
  Draw();
  const std::string path = (dir / "shot.png").string();
  ASSERT_TRUE(msBackend->Screenshot(path));
  std::ifstream in(path, std::ios::binary);
  // Zeroed, so a file that is empty or too short fails the comparison instead of leaving unset
  // bytes in it.
  char signature[8] = {};
  in.read(signature, 8);
  // A PNG file starts with a non-text byte, and the letters follow at index 1.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  // The parent folders do not exist, so the file cannot be opened; this has to come back as false
  // with a log entry.
  EXPECT_FALSE(msBackend->Screenshot((dir / "no/such/folder/shot.png").string()));
  EXPECT_TRUE(engine().log().Contains("GL: no screenshot written to"));
}

}  // namespace

namespace {

TEST_F(Renderer2D, SteadyFramesAllocateNothing) {
  for (int i = 0; i < 3; ++i) AddSquare("Square", kRed, static_cast<float>(i), i);
  GameObject* quad = engine().CreateObject("Quad");
  quad->AddComponent<MeshFilter>()->SetQuad({1, 1});
  quad->AddComponent<MeshRenderer>()->sharedMaterial = engine().assets().GetMaterial("Wall");
  GameObject* ball = engine().CreateObject("Ball");
  // Long enough that the trail keeps its points, so its ribbon is still there to be drawn in the
  // counted frame.
  ball->AddComponent<TrailRenderer>()->time = 100.0f;
  for (int i = 0; i < 5; ++i) {
    ball->transform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
    engine().Frame(1.0f / 60.0f);
  }
  msBackend->Render(engine().drawContext());  // uploads and first-use growth
  msBackend->Render(engine().drawContext());
  int allocations = 0;
  {
    test::AllocationCounter counter;
    // Just the rendering is counted here. The engine frames that grow the trail ran before the
    // counter existed, and may allocate.
    msBackend->Render(engine().drawContext());
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // Three squares, one quad and one trail: the squares lie at different depths and take a draw
  // each.
  EXPECT_EQ(msBackend->renderer().drawCount(), 5);
}

}  // namespace

namespace {

// Every shipped shader compiles on this driver, and every shipped material and sprite loads and
// names a shader or shape the renderer knows.
TEST_F(Renderer2D, ShippedShadersMaterialsAndSpritesAreValid) {
  // A renderer of its own, so the shaders are loaded from the folder by this test and not taken
  // from the shared backend. It needs the fixture's GL context to be current.
  GlRenderer fresh;
  EXPECT_TRUE(fresh.LoadShaders(engine().config().assetsDir / "shaders", engine().log()));
  const auto root = engine().config().assetsDir;
  // The shape names a sprite file may use. A shape added to the renderer has to be added here
  // before a shipped sprite can use it.
  const std::set<std::string> shapes = {"circle", "ring",  "disc-soft", "star",
                                        "square", "spark", "gradient"};
  for (const auto& entry : std::filesystem::directory_iterator(root / "materials")) {
    const std::string name = entry.path().stem().string();
    auto m = engine().assets().GetMaterial(name);
    ASSERT_NE(m, nullptr) << name;
    // A material stores its shader's bare name; the folder and the ending are added here, so a
    // misspelt name fails even where drawing would fall back to another shader.
    EXPECT_TRUE(std::filesystem::exists(root / "shaders" / (m->shader + ".glsl"))) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(root / "sprites")) {
    const std::string name = entry.path().stem().string();
    auto s = engine().assets().GetSprite(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(shapes.count(s->shape)) << name << ": " << s->shape;
  }
  // Reading the front element is fine although the list should be empty: GoogleTest evaluates the
  // streamed message only when the check fails.
  EXPECT_TRUE(engine().log().Errors().empty()) << engine().log().Errors().front();
}

}  // namespace

namespace {
// The drawn colour at a pixel counted from the bottom left.
Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int height, int x, int yUp) {
  const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - yUp) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
}  // namespace

TEST_F(Renderer2D, ScreenRenderersDrawInPixelsOnTopOfTheWorldWhateverTheirOrder) {
  AddSquare("World", kRed, -5.0f, 50);  // nearest and highest order in the world
  SpriteRenderer* hud = AddSquare("Hud", kGreen, 0.0f, -50);
  // The space is changed while the renderer is off, so that it is enabled with the new space
  // already set.
  hud->SetEnabled(false);
  hud->space = RenderSpace::Screen;
  hud->SetEnabled(true);
  // 20 × 20 pixels centred 30 pixels from the bottom left corner.
  hud->transform().SetPosition({30, 30, 0});
  // In screen space the scale counts pixels, not world units: the square covers 20 to 40 on both
  // axes, so the check at x = 45 falls beside it.
  hud->transform().SetLocalScale({20, 20, 1});
  Draw();
  const Rgba corner = PixelAt(mPixels, mPixelsWidth, mPixelsHeight, 30, 30);
  EXPECT_GT(corner.g, 200) << "the screen square sits at its pixel position";
  EXPECT_GT(At({0, 0}).r, 200) << "the world square is drawn, not covered";
  EXPECT_LT(PixelAt(mPixels, mPixelsWidth, mPixelsHeight, 45, 30).g, 50) << "20 pixels wide";

  // Moved over the world square: on top of it.
  hud->transform().SetPosition({mPixelsWidth / 2.0f, mPixelsHeight / 2.0f, 0});
  Draw();
  EXPECT_GT(At({0, 0}).g, 200);
  EXPECT_LT(At({0, 0}).r, 50);
}

namespace {

// A picture wider than its column: the world is drawn in the column as in a picture of the
// column's own size, only what the camera's children draw (its backdrop) runs on beside it,
// and the screen pass keeps to the column.
TEST_F(Renderer2D, APillarBoxedColumnShowsTheViewInsideAndOnlyTheBackdropBeside) {
  SpriteRenderer* field = AddSquare("Play field", kRed, 0.0f, 0);
  field->transform().SetPosition({0.0f, 2.5f, 0.0f});
  field->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
  GameObject* wide = engine().CreateObject("Wide wall");
  wide->transform().SetPosition({0.0f, -2.5f, 0.0f});
  // 100 units is far wider than the view, so it is the column and not the quad's own edge that
  // ends the wall.
  wide->AddComponent<MeshFilter>()->SetQuad({100.0f, 1.0f});
  wide->AddComponent<MeshRenderer>()->sharedMaterial = engine().assets().GetMaterial("Unlit");
  SpriteRenderer* backdrop = AddSquare("Backdrop", kGreen, 5.0f, 0);
  // Being the camera's child is what makes this a backdrop. With false its local position is kept,
  // so it sits 5 units from the camera along the camera's z, behind the field and the wall.
  backdrop->gameObject()->SetParent(mCamera->gameObject(), false);
  backdrop->transform().SetLocalScale({100.0f, 100.0f, 1.0f});

  // A column of 100 x 400 in the middle of the 200 x 400 picture.
  const PixelRect column{50, 0, kWidth / 2, kHeight};
  // The renderer is called directly because Draw takes no column. The pixels then have to be read
  // back by hand before anything is checked.
  msBackend->renderer().Render(engine().drawContext(), kWidth, kHeight, column);
  ASSERT_TRUE(msBackend->ReadPixels(mPixels, mPixelsWidth, mPixelsHeight));
  auto pixel = [&](int x, int yFromBottom) {
    const uint8_t* p = &mPixels[(static_cast<size_t>(kHeight - 1 - yFromBottom) * kWidth + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  // World (0, 2.5) is three quarters up the column's centre line; the square is 1 of the
  // column's 2 x 5 / 4 = 2.5 visible units wide, 40 pixels.
  EXPECT_GT(pixel(100, 300).r, 200);
  // 400 pixels show 10 units of height, so a unit is 40 pixels and the square reaches 20 to either
  // side: 15 is inside it, 25 is not. Had the view been stretched to the whole picture's width,
  // these would not hold.
  EXPECT_GT(pixel(100 + 15, 300).r, 200);
  EXPECT_LT(pixel(100 + 25, 300).r, 50);
  // The wide wall at y -2.5 stops at the column's edges; the backdrop fills the bars.
  EXPECT_GT(pixel(52, 100).r + pixel(52, 100).g + pixel(52, 100).b, 600);
  EXPECT_GT(pixel(47, 100).g, 200);
  EXPECT_LT(pixel(47, 100).r, 50);
  EXPECT_GT(pixel(5, 300).g, 200);
  EXPECT_GT(pixel(195, 300).g, 200);
}

}  // namespace
