// Button: rectangle and caption font from design units, the half-open
// hit test, caption centring in whole pixels, and drawing.
#include "button.hpp"
#include "fonts.hpp"
#include "ui_fixture.hpp"

#include <gtest/gtest.h>

using uitest::Ui;

TEST(Button, RectangleAndFontScaleWithFractionsDropped) {
  struct Case {
    int display;
    geo::Vec2 pos, size;
    double font_size;
    geo::Rectangle rect;
    int font_px;
  } cases[] = {
      {1920, {750, 600}, {400, 80}, 36, {750, 600, 400, 80}, 36},
      {1366, {750, 600}, {400, 80}, 36, {533, 426, 284, 56}, 25},
      {1366, {1710, 900}, {170, 70}, 30, {1216, 640, 120, 49}, 21},
      {960, {1710, 900}, {170, 70}, 30, {855, 450, 85, 35}, 15},
  };
  for (const auto& c : cases) {
    Ui ui(c.display);
    const ui::Button b(ui.app, "Назад", c.pos, c.size, c.font_size);
    EXPECT_EQ(b.rect, c.rect) << c.display;
    EXPECT_EQ(b.font, fonts::system_font("corbel", c.font_px, true)) << c.display;  // the cache's own font
    EXPECT_EQ(b.msg, "Назад");
  }
}

TEST(Button, HitTestIsHalfOpen) {
  Ui ui;
  const ui::Button b(ui.app, "x", {750, 600}, {400, 80});
  EXPECT_TRUE(draw::rect_collides_pos(b.rect, {1149, 679}));
  EXPECT_TRUE(draw::rect_collides_pos(b.rect, {750, 600}));
  EXPECT_FALSE(draw::rect_collides_pos(b.rect, {1150, 640}));
  EXPECT_FALSE(draw::rect_collides_pos(b.rect, {900, 680}));
}

TEST(Button, CaptionIsCentredRoundingHalvesDown) {
  EXPECT_EQ(ui::centre_in({750, 600, 400, 80}, {151, 37}), geo::Rectangle(875, 622, 151, 37));
  EXPECT_EQ(ui::centre_in({0, 0, 5, 5}, {2, 2}), geo::Rectangle(1, 1, 2, 2));
  EXPECT_EQ(ui::centre_in({10, 10, 20, 10}, {40, 4}), geo::Rectangle(0, 13, 40, 4));  // wider than the button
  Ui ui;
  const ui::Button b(ui.app, "Теория", {750, 700}, {400, 80});
  EXPECT_EQ(b.msg_image_rect, ui::centre_in(b.rect, {b.msg_image->w, b.msg_image->h}));
}

TEST(Button, DrawsFillAndCaptionAndALongCaptionIsSetSmallerToFit) {
  Ui ui;
  SDL_Surface* s = ui.app.screen;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  const ui::Button a(ui.app, "A very long caption indeed", {600, 100}, {60, 60}, 36);
  const ui::Button b(ui.app, "A very long caption indeed", {600, 100}, {60, 60}, 36);
  EXPECT_EQ(a.rect, b.rect);
  a.draw_button();
  const draw::PixelArray first = draw::surface_to_array(s);
  b.draw_button();
  EXPECT_EQ(draw::surface_to_array(s).data, first.data);  // identical drawing

  // The caption, at the largest size that fits, inside the button with its
  // margins; the page beside the button stays as it was.
  EXPECT_GE(a.msg_image_rect.left, a.rect.left + ui::Button::CAPTION_MARGIN);
  EXPECT_LE(a.msg_image_rect.left + a.msg_image_rect.width,
            a.rect.left + a.rect.width - ui::Button::CAPTION_MARGIN);
  EXPECT_LT(TTF_FontHeight(a.font), TTF_FontHeight(fonts::system_font("corbel", 36, true)));
  const std::array<std::uint8_t, 3> grey{240, 240, 240}, white{255, 255, 255};
  EXPECT_EQ(first.pixel(a.rect.top + 1, a.rect.left + 1), grey);
  EXPECT_EQ(first.pixel(a.rect.top + 1, a.rect.left + a.rect.width + 2), white);
  // The text is black and inside the caption box.
  bool ink = false;
  for (int x = a.msg_image_rect.left; x < a.msg_image_rect.left + a.msg_image_rect.width; ++x)
    ink = ink || first.pixel(a.msg_image_rect.top + a.msg_image_rect.height / 2, x)[0] < 60;
  EXPECT_TRUE(ink);
}
