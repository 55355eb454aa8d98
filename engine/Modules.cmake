# The engine's modules, one folder each, with the modules its files include (USES), the outside
# libraries its headers need (LIBS) and those only its sources need (PRIVATE_LIBS). The desktop
# build (CMakeLists.txt) makes an object library of each; the browser build (cmake/web/Game.cmake)
# compiles those it has into its one program, and links its own Bullet and SQLite to it. Each
# defines chaserun_engine_module before including this list:
#   chaserun_engine_module(NAME FOLDER [DESKTOP | WEB] [USES module...] [LIBS target...]
#                          [PRIVATE_LIBS target...] [DESKTOP_FILES file...])
# DESKTOP and WEB: a module of one platform only; DESKTOP_FILES: files the browser leaves out.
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
