# The web build: the game's libraries compiled with emscripten against the libraries that
# scripts/web-deps.sh builds (found through CMAKE_PREFIX_PATH), linked into a page's loader,
# wasm and packed data. Tests, tools and the server stay native.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# Without wasm threads (they need cross-origin isolation); the game's locks are then free.
add_library(Threads::Threads INTERFACE IMPORTED)

# The same names the desktop's packages give, so each folder's CMakeLists works unchanged.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE
  SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static)
# nlohmann-json is headers only: Debian's serve as they are, without the rest of /usr/include.
set(BOBBLEPIP_WEB_HEADERS ${CMAKE_BINARY_DIR}/third-party-headers)
file(MAKE_DIRECTORY ${BOBBLEPIP_WEB_HEADERS})
file(CREATE_LINK /usr/include/nlohmann ${BOBBLEPIP_WEB_HEADERS}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${BOBBLEPIP_WEB_HEADERS})

# Errors are handled with exceptions in places (JSON answers); the browser must catch them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(${CMAKE_SOURCE_DIR})

add_subdirectory(api)
add_subdirectory(platform)
add_subdirectory(platform/web)
foreach(dir content localisation savedata kit context board book pet online ads shell game app)
  add_subdirectory(${dir})
endforeach()
