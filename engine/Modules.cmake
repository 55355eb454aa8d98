# The engine's modules, one folder each, with the modules its files include (USES), the outside
# libraries its headers need (LIBS) and those only its sources need (PRIVATE_LIBS). The desktop
# build (CMakeLists.txt) makes an object library of each; the browser build (cmake/web/Game.cmake)
# compiles those it has into its one program, and links its own Bullet and SQLite to it.
#   chaserun_engine_module(NAME FOLDER [DESKTOP | WEB] [USES module...] [LIBS target...]
#                          [PRIVATE_LIBS target...] [DESKTOP_FILES file...])
# DESKTOP and WEB: a module of one platform only; DESKTOP_FILES: files the browser leaves out.
# Each module NAME leaves NAME_PLATFORMS, NAME_SOURCES, NAME_WEB_SOURCES, NAME_USES, NAME_LIBS and
# NAME_PRIVATE_LIBS, in ENGINE_MODULE_LIST's order.
set(ENGINE_MODULE_LIST)
macro(chaserun_engine_module name folder)
  cmake_parse_arguments(${name} "DESKTOP;WEB" "" "USES;LIBS;PRIVATE_LIBS;DESKTOP_FILES" ${ARGN})
  set(${name}_PLATFORMS desktop web)
  if(${name}_DESKTOP)
    set(${name}_PLATFORMS desktop)
  elseif(${name}_WEB)
    set(${name}_PLATFORMS web)
  endif()
  file(GLOB ${name}_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${folder}/*.cpp)
  set(${name}_WEB_SOURCES ${${name}_SOURCES})
  foreach(f ${${name}_DESKTOP_FILES})
    list(REMOVE_ITEM ${name}_WEB_SOURCES ${CMAKE_SOURCE_DIR}/engine/${folder}/${f})
  endforeach()
  list(APPEND ENGINE_MODULE_LIST ${name})
endmacro()

chaserun_engine_module(engine_core core LIBS nlohmann_json::nlohmann_json SQLite::SQLite3 Threads::Threads CLI11::CLI11)
chaserun_engine_module(engine_render render USES engine_core)
chaserun_engine_module(engine_tween tween USES engine_core)
chaserun_engine_module(engine_timer timer USES engine_core)
chaserun_engine_module(engine_physics physics USES engine_core LIBS chaserun_bullet)
chaserun_engine_module(engine_animation animation USES engine_core)
chaserun_engine_module(engine_audio audio USES engine_core)
chaserun_engine_module(engine_ui ui USES engine_core engine_render engine_platform)
# The browser has fetch and its own storage instead of the curl transfers and the keyring.
chaserun_engine_module(engine_net net USES engine_core engine_render
                       PRIVATE_LIBS CURL::libcurl OpenSSL::SSL OpenSSL::Crypto PkgConfig::SECRET
                       DESKTOP_FILES HttpSystem.cpp)
chaserun_engine_module(engine_platform platform USES engine_core engine_render engine_net)
chaserun_engine_module(engine_platform_null platform/null USES engine_core engine_platform)
chaserun_engine_module(engine_platform_gl platform/gl USES engine_core engine_render LIBS PkgConfig::EPOXY)
chaserun_engine_module(engine_platform_sdl platform/sdl DESKTOP
                       USES engine_core engine_render engine_audio engine_platform engine_platform_gl
                       LIBS PkgConfig::SDL2 PkgConfig::EPOXY)
chaserun_engine_module(engine_platform_web platform/web WEB
                       USES engine_core engine_render engine_audio engine_net engine_platform engine_platform_gl)
