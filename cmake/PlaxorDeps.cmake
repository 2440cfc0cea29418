# The Debian packages the game links with (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
find_package(OpenAL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Boost REQUIRED COMPONENTS date_time)
find_package(CGAL REQUIRED)
pkg_check_modules(ALURE REQUIRED IMPORTED_TARGET alure)
pkg_check_modules(SPEEX REQUIRED IMPORTED_TARGET speex)
pkg_check_modules(TOMCRYPT REQUIRED IMPORTED_TARGET libtomcrypt)
pkg_check_modules(TOMMATH REQUIRED IMPORTED_TARGET libtommath)
pkg_check_modules(CLIPPER REQUIRED IMPORTED_TARGET polyclipping)
find_package(GTest)
find_package(benchmark)

# The outside libraries, grouped by the floor that may use them (ENGINEERING.md's layout).
# The network library: threads and the two LibTom libraries.
add_library(plaxor_net_deps INTERFACE)
target_link_libraries(plaxor_net_deps INTERFACE Threads::Threads PkgConfig::TOMCRYPT PkgConfig::TOMMATH)
target_compile_definitions(plaxor_net_deps INTERFACE LTM_DESC USE_LTM)

# The game core: polygon clipping, the triangulation and Boost's header libraries.
add_library(plaxor_core_deps INTERFACE)
target_link_libraries(plaxor_core_deps INTERFACE PkgConfig::CLIPPER CGAL::CGAL Boost::boost)

# The multiplayer layer: the statistics database and the ban list's time stamps.
add_library(plaxor_multiplayer_deps INTERFACE)
target_link_libraries(plaxor_multiplayer_deps INTERFACE SQLite::SQLite3 Boost::date_time)

# The client, the screens and the editor: window (and its placement through X11), drawing, sound,
# voice, images.
add_library(plaxor_client_deps INTERFACE)
target_include_directories(plaxor_client_deps INTERFACE ${SDL_INCLUDE_DIR} ${OPENAL_INCLUDE_DIR})
target_link_libraries(plaxor_client_deps INTERFACE ${SDL_LIBRARY} X11::X11 OpenGL::GL OpenGL::GLU ${OPENAL_LIBRARY}
  PkgConfig::ALURE PkgConfig::SPEEX PNG::PNG ZLIB::ZLIB)
