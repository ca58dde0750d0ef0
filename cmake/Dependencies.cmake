# Third-party libraries. The project links them through its own INTERFACE
# targets (dipole::sdl2, dipole::sdl2_ttf, dipole::sdl2_image, dipole::sdl2_gfx,
# dipole::fontconfig on Linux), which are filled differently per platform:
# - Linux: Debian's packages through pkg-config (scripts/install-deps.sh);
# - Windows (cross build with cmake/mingw-w64-x86_64.cmake) and the browser
#   (emscripten): the static libraries scripts/cross-deps.sh (mingw or
#   web) builds, through their CMake configs, and the
#   header-only libraries from the build machine's Debian packages.
foreach(dep sdl2 sdl2_ttf sdl2_image sdl2_gfx)
  add_library(dipole_${dep} INTERFACE)
  add_library(dipole::${dep} ALIAS dipole_${dep})
endforeach()

if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
  pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
  pkg_check_modules(SDL2_GFX REQUIRED IMPORTED_TARGET SDL2_gfx)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  target_link_libraries(dipole_sdl2 INTERFACE PkgConfig::SDL2)
  target_link_libraries(dipole_sdl2_ttf INTERFACE PkgConfig::SDL2_TTF)
  target_link_libraries(dipole_sdl2_image INTERFACE PkgConfig::SDL2_IMAGE)
  target_link_libraries(dipole_sdl2_gfx INTERFACE PkgConfig::SDL2_GFX)
  add_library(dipole_fontconfig INTERFACE)
  add_library(dipole::fontconfig ALIAS dipole_fontconfig)
  target_link_libraries(dipole_fontconfig INTERFACE PkgConfig::FONTCONFIG)

  find_package(Eigen3 3.3 REQUIRED NO_MODULE)
  find_package(spdlog REQUIRED)
  # stb ships headers only; the Debian package puts them under /usr/include/stb.
  find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
else()
  # The static SDL2_ttf and SDL2_image configs ask for the packages of their
  # optional codecs; FreeType is built into the prefix, and PNG and JPEG are
  # read by SDL2_image's own loaders, so those two stand empty.
  foreach(codec PNG JPEG)
    if(NOT TARGET ${codec}::${codec})
      add_library(${codec}::${codec} INTERFACE IMPORTED)
      set(${codec}_FOUND TRUE)
    endif()
  endforeach()
  find_package(SDL2 REQUIRED CONFIG)
  find_package(SDL2_ttf REQUIRED CONFIG)
  find_package(SDL2_image REQUIRED CONFIG)
  find_package(SDL2_gfx REQUIRED CONFIG)
  # The program's main() is its own (no SDL2main): on Windows
  # SDL_SetMainReady is called in the platform layer's start-up.
  target_link_libraries(dipole_sdl2 INTERFACE SDL2::SDL2-static)
  target_compile_definitions(dipole_sdl2 INTERFACE SDL_MAIN_HANDLED)
  target_link_libraries(dipole_sdl2_ttf INTERFACE SDL2_ttf::SDL2_ttf-static dipole_sdl2)
  target_link_libraries(dipole_sdl2_image INTERFACE SDL2_image::SDL2_image-static dipole_sdl2)
  target_link_libraries(dipole_sdl2_gfx INTERFACE SDL2_gfx::SDL2_gfx dipole_sdl2)

  # Header-only libraries from the build machine's Debian packages, each
  # through a link of its own: /usr/include as a whole would put the host's C
  # library in front of the target's.
  set(host_headers ${PROJECT_BINARY_DIR}/host-headers)
  foreach(entry eigen3 spdlog fmt stb)
    if(NOT EXISTS /usr/include/${entry})
      message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/install-deps.sh")
    endif()
    file(MAKE_DIRECTORY ${host_headers})
    file(CREATE_LINK /usr/include/${entry} ${host_headers}/${entry} SYMBOLIC)
  endforeach()
  add_library(Eigen3::Eigen INTERFACE IMPORTED)
  target_include_directories(Eigen3::Eigen SYSTEM INTERFACE ${host_headers}/eigen3)
  add_library(spdlog::spdlog INTERFACE IMPORTED)
  target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${host_headers})
  target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
  set(STB_INCLUDE_DIR ${host_headers}/stb)
endif()

add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${STB_INCLUDE_DIR})

if(DIPOLE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(DIPOLE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
