// Water, weather and screen effects drawn small: water tiles by style with their coasts, a water picture of no size,
// rain switched on twice and off by its sound kind, thunder's flash over time, and the shake's jolts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/SoundCues.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

// Counts what the weather asks of the sounds.
class CueLog final : public SoundCues {
 public:
  int32_t PlaySoundEvent(int32_t event, const Vector2D*) override {
    events.push_back(event);
    return 0;
  }
  int32_t PlaySoundEvent(const char*) override { return 1; }
  void StartLoop(const char* file) override { started.push_back(file); }
  void StopLoop(const char* file) override { stopped.push_back(file); }
  std::vector<int32_t> events;
  std::vector<std::string> started, stopped;
};

class ScreenEffectsTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView());
    target.Create(96, 96);
    drawing = context;
    drawing.Target = &target;
    scratch.Create(48, 48);
    drawing.TileScratch = &scratch;
    view->soundCues = &cues;
  }

  Bitmap target, scratch;
  FrameContext drawing;
  CueLog cues;
};

TEST_F(ScreenEffectsTest, WaterTilesFollowTheStyleAndAPictureOfNoSizeDrawsNothing) {
  constexpr uint32_t kDeep = 0x0000FF;
  Bitmap mask, water;
  mask.Create(2, 2);
  mask.Fill(0);
  mask.PutPixel(0, 0, kDeep);  // tile (0, 0) is water, the others land
  water.Create(48, 48);
  water.Fill(0x303030);
  Array<Bitmap*> noMasks;
  struct Case {
    int32_t style;
    uint32_t waterPixel;  // of the water tile over a ground of 0x404040
  };
  for (const Case& c : {Case{0, 0x505050}, Case{3, 0x808080}}) {
    settings.StippledWater = c.style;
    target.Fill(0x404040);
    view->DrawWaterTiles(drawing, target, water, mask, kDeep, 0, 0, 0, 0, noMasks);
    // Style 0 halves the ground and adds the water: 0x20 + 0x30 per channel.
    EXPECT_EQ(target.GetPixel(10, 10), c.waterPixel) << c.style;
    EXPECT_EQ(target.GetPixel(60, 60), 0x404040u) << "land stays";
  }
  settings.StippledWater = 0;
  Bitmap empty;
  target.Fill(0x404040);
  view->DrawWaterTiles(drawing, target, empty, mask, kDeep, 0, 0, 0, 0, noMasks);
  EXPECT_EQ(target.CountPixelsNot(0x404040), 0);
  settings.DrawWaterReflection = 0;
  EXPECT_EQ(view->DrawWater(drawing, -1), 0) << "the water is not drawn, whatever the climate";
}

TEST_F(ScreenEffectsTest, RainLoopsOnceAndStopsByItsSoundKindAndThunderFlashes) {
  view->SetWeather(true, WorldView::WeatherRain);
  view->SetWeather(true, WorldView::WeatherRain);
  EXPECT_EQ(cues.started, std::vector<std::string>{"sounds\\Rain.ogg"});
  view->SetWeather(false, WorldView::WeatherRainSound);
  EXPECT_EQ(cues.stopped, std::vector<std::string>{"sounds\\Rain.ogg"});
  EXPECT_EQ(view->weather, WorldView::WeatherNone);
  view->SetWeather(false, WorldView::WeatherRainSound);
  EXPECT_EQ(cues.stopped.size(), 1u) << "no rain, nothing to stop";

  view->SetWeather(true, WorldView::WeatherThunder);
  EXPECT_EQ(cues.events, std::vector<int32_t>{53});
  EXPECT_GT(view->flashDuration, 0.0f);
  // A flash of 0.5 s: white from 0.05 to 0.25 s, fading to nothing at its end.
  view->StartFlash(0.5f);
  struct Case {
    float at;
    uint32_t pixel;
  };
  float now = 0.0f;
  for (const Case& c : {Case{0.1f, 0xFFFFFF}, Case{0.25f, 0xFFFFFF}, Case{0.45f, 0x333333}, Case{0.55f, 0}}) {
    view->realFrameTime = c.at - now;
    now = c.at;
    target.Fill(0);
    view->UpdateScreenShake(drawing);
    EXPECT_NEAR(double(target.GetPixel(5, 5) & 0xFF), double(c.pixel & 0xFF), 2.0) << c.at;
  }
}

TEST_F(ScreenEffectsTest, AShakeJoltsTheCameraWhileItLastsAndOnlySidewaysBehindTheTitle) {
  SeedRand(11);
  view->ShakeScreen(0.3f);
  view->ShakeScreen(0.1f);
  EXPECT_EQ(view->shakeTime, 0.3f) << "the longer shake wins";
  view->realFrameTime = 0.05f;
  bool movedX = false, movedY = false;
  for (int32_t frame = 0; frame < 10; ++frame) {
    view->cameraOffset = Vector2D(100, 100);
    view->UpdateScreenShake(drawing);
    movedX = movedX || view->cameraOffset.x != 100;
    movedY = movedY || view->cameraOffset.y != 100;
  }
  EXPECT_TRUE(movedX && movedY);
  view->cameraOffset = Vector2D(100, 100);
  view->UpdateScreenShake(drawing);
  EXPECT_EQ(view->cameraOffset, Vector2D(100, 100)) << "the shake is over";
  view->titleDemo = 1;
  view->ShakeScreen(1.0f);
  for (int32_t frame = 0; frame < 10; ++frame) {
    view->UpdateScreenShake(drawing);
    EXPECT_EQ(view->cameraOffset.y, 100.0f);
  }
}

}  // namespace
