#include "demo/view_control.hpp"

#include "geometry/draw_helpers.hpp"

#include <array>

namespace demo {

namespace {

constexpr double BUTTON_Y = 1020, BUTTON_HEIGHT = 50, BUTTON_FONT = 24;

struct Place {
  double x, width;
  const char* ru;
  const char* en;
};
// In the order of the actions: the two views, the three energies, the log
// axis; the scenario list takes the strip's right end (x 720-995).
constexpr std::array<Place, 7> PLACES{{{5, 120, "Энергии", "Energies"},
                                       {125, 160, "Распределения", "Distributions"},
                                       {285, 95, "<K>/kT", "<K>/kT"},
                                       {390, 80, "Полная", "Total"},
                                       {470, 80, "Поступ.", "Transl."},
                                       {550, 80, "Вращат.", "Rot."},
                                       {640, 70, "Лог. y", "Log y"}}};

bool plain_key(const SDL_Event& e, SDL_Keycode key) {
  return e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == key &&
         (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

}  // namespace

ViewControl::ViewControl(app::App& app) : app_(app) {}

std::vector<ViewControl::Action> ViewControl::actions() const {
  if (!settings.distributions) return {Action::ENERGIES, Action::DISTRIBUTIONS, Action::LESSON};
  return {Action::ENERGIES, Action::DISTRIBUTIONS, Action::LESSON, Action::TOTAL,
          Action::TRANSLATION,  Action::ROTATION,      Action::LOG};
}

const std::vector<ui::Button>& ViewControl::buttons() {
  const int key = (settings.distributions ? 1 : 0) | static_cast<int>(settings.energy) << 1 |
                  (settings.log_y ? 1 : 0) << 3 | (app_.russian ? 1 : 0) << 4 | (settings.lesson ? 1 : 0) << 5;
  if (key == buttons_key_) return buttons_;
  buttons_.clear();
  for (const Action a : actions()) {
    const Place& p = PLACES[static_cast<std::size_t>(a)];
    buttons_.emplace_back(app_, app_.russian ? p.ru : p.en, geo::Vec2{p.x, BUTTON_Y}, geo::Vec2{p.width, BUTTON_HEIGHT},
                          BUTTON_FONT);
    bool chosen = false;
    switch (a) {
      case Action::ENERGIES:
        chosen = !settings.distributions && !settings.lesson;
        break;
      case Action::DISTRIBUTIONS:
        chosen = settings.distributions;
        break;
      case Action::LESSON:
        chosen = settings.lesson;
        break;
      case Action::TOTAL:
        chosen = settings.energy == EnergyKind::TOTAL;
        break;
      case Action::TRANSLATION:
        chosen = settings.energy == EnergyKind::TRANSLATION;
        break;
      case Action::ROTATION:
        chosen = settings.energy == EnergyKind::ROTATION;
        break;
      case Action::LOG:
        chosen = settings.log_y;
        break;
    }
    if (chosen) buttons_.back().set_button_color(ui::CHOSEN_BUTTON_COLOR);
  }
  buttons_key_ = key;
  return buttons_;
}

void ViewControl::apply(Action action) {
  switch (action) {
    case Action::ENERGIES:
      settings.distributions = settings.lesson = false;
      break;
    case Action::DISTRIBUTIONS:
      settings.distributions = true;
      settings.lesson = false;
      break;
    case Action::LESSON:
      settings.distributions = false;
      settings.lesson = true;
      break;
    case Action::TOTAL:
      settings.energy = EnergyKind::TOTAL;
      break;
    case Action::TRANSLATION:
      settings.energy = EnergyKind::TRANSLATION;
      break;
    case Action::ROTATION:
      settings.energy = EnergyKind::ROTATION;
      break;
    case Action::LOG:
      settings.log_y = !settings.log_y;
      break;
  }
}

bool ViewControl::click(geo::Position p) {
  const ChartSettings before = settings;
  const std::vector<Action> shown = actions();
  const std::vector<ui::Button>& b = buttons();
  for (std::size_t i = 0; i < b.size() && i < shown.size(); ++i) {
    if (draw::rect_collides_pos(b[i].rect, p)) {
      apply(shown[i]);
      break;
    }
  }
  return !(before == settings);
}

void ViewControl::handle_keys(const std::vector<SDL_Event>& batch) {
  for (const SDL_Event& e : batch) {
    if (plain_key(e, SDLK_v)) {  // energies → distributions → lesson → energies
      const bool was_distributions = settings.distributions;
      settings.distributions = !settings.distributions && !settings.lesson;
      settings.lesson = was_distributions;
    }
    if (plain_key(e, SDLK_l) && settings.distributions) settings.log_y = !settings.log_y;
  }
}

void ViewControl::draw() {
  for (const ui::Button& b : buttons()) b.draw_button();
}

}  // namespace demo
