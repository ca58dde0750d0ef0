// The stamped circles against SDL2_gfx's own drawing: every byte of every
// pixel equal, on noisy backgrounds, across the edges, with overlaps.
#include "circle_stamp.hpp"

#include "draw_helpers.hpp"
#include "surface.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct Circle {
  geo::Position pos;
  int radius;
  geo::Color color;
};

gfx::SurfacePtr noisy_surface(Uint32 format, int w, int h, std::uint64_t seed) {
  auto s = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), "surface");
  std::mt19937_64 rng(seed);
  auto* p = static_cast<std::uint8_t*>(s->pixels);
  for (int i = 0; i < s->pitch * h; ++i) p[i] = static_cast<std::uint8_t>(rng());
  return s;
}

bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
  return a->pitch == b->pitch && std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h) == 0;
}

class CircleStampsTest : public ::testing::TestWithParam<Uint32> {
 protected:
  static void SetUpTestSuite() { SDL_Init(SDL_INIT_VIDEO); }

  // Draws the circles both ways on two copies of one noisy background.
  void expect_same(const std::vector<Circle>& circles, std::uint64_t seed) {
    auto expected = noisy_surface(GetParam(), 120, 90, seed);
    auto actual = noisy_surface(GetParam(), 120, 90, seed);
    demo::CircleStamps stamps;
    for (const Circle& c : circles) {
      draw::draw_filled_circle(expected.get(), c.pos, c.radius, c.color);
      stamps.draw(actual.get(), c.pos, c.radius, c.color);
    }
    ASSERT_TRUE(same_pixels(expected.get(), actual.get())) << "seed " << seed;
  }
};

TEST_P(CircleStampsTest, EveryRadiusAndColourMatchesSdlGfx) {
  const geo::Color colors[] = {geo::Color::BLACK, geo::Color::BLUE, geo::Color::RED, geo::Color::GOLD};
  for (int radius = 0; radius <= 20; ++radius) {
    for (const geo::Color& c : colors) {
      SCOPED_TRACE(radius);
      expect_same({{{60, 45}, radius, c}}, 1000 + radius);
    }
  }
}

TEST_P(CircleStampsTest, CirclesCutByTheEdgesAndOverlappingMatchSdlGfx) {
  std::mt19937_64 rng(3);
  std::uniform_int_distribution<int> x(-25, 145), y(-25, 115), rad(0, 12), col(0, 2);
  const geo::Color colors[] = {geo::Color::BLACK, geo::Color::BLUE, geo::Color::RED};
  for (int round = 0; round < 6; ++round) {
    std::vector<Circle> circles;
    for (int i = 0; i < 60; ++i) circles.push_back({{x(rng), y(rng)}, rad(rng), colors[col(rng)]});
    // Dense small circles too, as in a gas.
    for (int i = 0; i < 200; ++i) circles.push_back({{x(rng) / 2 + 30, y(rng) / 2 + 20}, 1, geo::Color::BLACK});
    expect_same(circles, static_cast<std::uint64_t>(round));
  }
}

TEST_P(CircleStampsTest, AClipRectangleOnTheSurfaceIsTreatedLikeSdlGfxTreatsIt) {
  auto expected = noisy_surface(GetParam(), 60, 60, 9);
  auto actual = noisy_surface(GetParam(), 60, 60, 9);
  const SDL_Rect clip{10, 12, 30, 25};
  SDL_SetClipRect(expected.get(), &clip);
  SDL_SetClipRect(actual.get(), &clip);
  demo::CircleStamps stamps;
  for (int i = 0; i < 6; ++i) {
    const geo::Position p{8 + 7 * i, 11 + 5 * i};
    draw::draw_filled_circle(expected.get(), p, 6, geo::Color::RED);
    stamps.draw(actual.get(), p, 6, geo::Color::RED);
  }
  EXPECT_TRUE(same_pixels(expected.get(), actual.get()));
}

INSTANTIATE_TEST_SUITE_P(Formats, CircleStampsTest,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32));

TEST(CircleStamps, WhatStampsDoNotCoverStillFailsAsTheHelperDoes) {
  SDL_Init(SDL_INIT_VIDEO);
  auto s = gfx::make_rgba_surface(20, 20);
  demo::CircleStamps stamps;
  EXPECT_THROW(stamps.draw(s.get(), {40000, 5}, 1, geo::Color::BLACK), std::range_error);
  EXPECT_THROW(stamps.draw(s.get(), {5, 5}, -1, geo::Color::BLACK), gfx::SdlError);
  EXPECT_EQ(stamps.size(), 0u);
}

}  // namespace
