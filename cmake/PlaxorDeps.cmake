# The Debian packages the game links with (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL REQUIRED)
find_package(OpenGL REQUIRED)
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

# Libraries of the game logic (no window, no sound).
add_library(plaxor_logic_deps INTERFACE)
target_link_libraries(plaxor_logic_deps INTERFACE Threads::Threads PkgConfig::TOMCRYPT PkgConfig::TOMMATH
  PkgConfig::CLIPPER Boost::boost Boost::date_time SQLite::SQLite3 ZLIB::ZLIB)
target_compile_definitions(plaxor_logic_deps INTERFACE LTM_DESC USE_LTM)

# Libraries of the client (window, drawing, sound, voice).
add_library(plaxor_client_deps INTERFACE)
target_include_directories(plaxor_client_deps INTERFACE ${SDL_INCLUDE_DIR})
target_link_libraries(plaxor_client_deps INTERFACE ${SDL_LIBRARY} OpenGL::GL OpenGL::GLU ${OPENAL_LIBRARY}
  PkgConfig::ALURE PkgConfig::SPEEX PNG::PNG ZLIB::ZLIB)
target_include_directories(plaxor_client_deps INTERFACE ${OPENAL_INCLUDE_DIR})

add_library(plaxor_deps INTERFACE)
target_link_libraries(plaxor_deps INTERFACE plaxor_logic_deps plaxor_client_deps)
