// assets-gen [folder]: draws the nine images the program reads and writes
// them into `folder` (default "assets"): th1.png ... th5.png (908 x 596 units, 2270 x 1490 pixels),
// velmoria_logo.jpg, kanterel_logo.jpg, vortens.jpg, plimard.jpg.
#include "emblems.hpp"
#include "fonts.hpp"
#include "pages.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "assets";
  try {
    if (SDL_Init(0) != 0) gfx::throw_sdl_error("SDL_Init");
    fonts::ensure_ttf();
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);

    int n = 1;
    for (const assets::Canvas& page : assets::theory_pages()) {
      page.save(folder + "/th" + std::to_string(n++) + ".png");
    }
    assets::university_logo().save(folder + "/velmoria_logo.jpg");
    assets::faculty_logo().save(folder + "/kanterel_logo.jpg");
    assets::portrait(false).save(folder + "/vortens.jpg");
    assets::portrait(true).save(folder + "/plimard.jpg");
    fonts::close_all();
  } catch (const std::exception& e) {
    std::cerr << "assets-gen: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
