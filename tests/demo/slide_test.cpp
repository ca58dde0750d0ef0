// The slide a save writes: its caption and its page.
#include "demo/slide.hpp"

#include "physics/scenarios.hpp"

#include <gtest/gtest.h>

TEST(Slide, TheCaptionNamesTheScenarioTheTenValuesAndTheSeed) {
  const physics::Scenario* eq = physics::find_scenario("equipartition");
  ASSERT_NE(eq, nullptr);
  const std::string en = demo::slide_caption(eq->setup, 42, false);
  EXPECT_EQ(en.rfind("Equipartition — ", 0), 0u) << en;
  EXPECT_NE(en.find(" · seed 42"), std::string::npos) << en;
  physics::Setup mine = eq->setup;
  mine.m = 3;  // a particle mass of its own: no longer the scenario
  const std::string ru = demo::slide_caption(mine, std::nullopt, true);
  EXPECT_EQ(ru.find("Равнораспределение"), std::string::npos) << ru;
  EXPECT_EQ(ru.find("зерно"), std::string::npos) << ru;
  // Every one of the ten, as given.
  const physics::Setup ten{.count = 1234,
                           .avg_vel = 5678,
                           .m = 3,
                           .radius = 3,
                           .max_width = 900,
                           .max_height = 400,
                           .d_radius = 7,
                           .distance = 44,
                           .charge = 2,
                           .charge_mass = 9};
  EXPECT_EQ(demo::slide_caption(ten, 7, false),
            "N = 1234, v = 5678, m = 3, r = 3, box 900 × 400, charge radius 7, d = 44, q = 2, charge mass 9 · seed 7");
  EXPECT_EQ(demo::slide_caption(ten, 7, true),
            "N = 1234, v = 5678, m = 3, r = 3, ящик 900 × 400, радиус заряда 7, d = 44, q = 2, масса заряда 9 · зерно 7");
  for (std::size_t i = 0; i < physics::SCENARIOS.size(); ++i)
    EXPECT_EQ(demo::scenario_of(physics::SCENARIOS[i].setup), static_cast<int>(i));
}

TEST(Slide, ThePageIsTheDisplayOrFullHdAndHoldsTheParts) {
  EXPECT_EQ(demo::slide_size(1366, 768).x, 1920);
  EXPECT_EQ(demo::slide_size(1366, 768).y, 1080);
  EXPECT_EQ(demo::slide_size(3840, 2160).x, 3840);
  EXPECT_EQ(demo::slide_size(3840, 2160).y, 2160);
  EXPECT_EQ(demo::slide_size(2560, 1080).y, 1440);  // 16:9 at the least

  // A frame with a red box, a blue chart and a green readout.
  gfx::SurfacePtr frame = gfx::make_rgba_surface(200, 100);
  const auto fill = [&](SDL_Rect r, Uint8 cr, Uint8 cg, Uint8 cb) {
    SDL_FillRect(frame.get(), &r, SDL_MapRGBA(frame->format, cr, cg, cb, 255));
  };
  fill({0, 0, 200, 100}, 255, 255, 255);
  fill({0, 0, 60, 50}, 255, 0, 0);
  fill({0, 50, 100, 50}, 0, 0, 255);
  fill({110, 50, 80, 30}, 0, 160, 0);
  gfx::SurfacePtr page = demo::compose_slide(frame.get(), {{0, 0, 60, 50}, {0, 50, 100, 50}, {110, 50, 80, 30}},
                                             "caption", demo::slide_size(1280, 720));
  ASSERT_EQ(page->w, 1920);
  ASSERT_EQ(page->h, 1080);
  const auto at = [&](int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<const Uint32*>(page->pixels)[y * page->pitch / 4 + x], page->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  EXPECT_EQ(at(350, 300), (std::array<int, 3>{255, 0, 0}));    // the box, top left
  EXPECT_EQ(at(350, 790), (std::array<int, 3>{0, 160, 0}));    // the readout under it
  EXPECT_EQ(at(1300, 500), (std::array<int, 3>{0, 0, 255}));   // the chart to the right
  EXPECT_EQ(at(1900, 1070), (std::array<int, 3>{255, 255, 255}));
  // A part that leaves the frame is clipped, not a failure.
  EXPECT_NO_THROW(demo::compose_slide(frame.get(), {{150, 80, 100, 100}, {}, {}}, "", demo::slide_size(0, 0)));
}
