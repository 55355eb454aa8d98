# The game for the browser: WebAssembly with WebGL 2, Web Audio and the browser's storage and
# fetch. Bullet, SQLite and libqrencode come from their Debian source packages (tools/web/build
# fetches and prepares them into CHASERUN_WEB_DEPS); the header-only libraries come from the system.
set(CHASERUN_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "unpacked Debian sources of Bullet, SQLite and libqrencode")
file(GLOB BULLET_DIR LIST_DIRECTORIES true "${CHASERUN_WEB_DEPS}/bullet-*")
file(GLOB QRENCODE_DIR LIST_DIRECTORIES true "${CHASERUN_WEB_DEPS}/qrencode-*")
set(SQLITE_DIR "${CHASERUN_WEB_DEPS}/sqlite-amalgamation")
if(NOT BULLET_DIR OR NOT QRENCODE_DIR OR NOT EXISTS "${SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "the Bullet, SQLite or libqrencode sources are missing from ${CHASERUN_WEB_DEPS}: run tools/web/build")
endif()

# Only the system's header-only libraries: the rest of /usr/include is for the desktop.
set(WEB_SYSTEM_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${WEB_SYSTEM_HEADERS}")
foreach(h nlohmann CLI stb)
  if(NOT EXISTS "${WEB_SYSTEM_HEADERS}/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${WEB_SYSTEM_HEADERS}/${h}" SYMBOLIC)
  endif()
endforeach()

# The dynamics and collision parts of Bullet in their one-file forms; what the game does not
# call is left out by the linker.
add_library(web_bullet STATIC "${BULLET_DIR}/src/btLinearMathAll.cpp" "${BULLET_DIR}/src/btBulletCollisionAll.cpp"
                              "${BULLET_DIR}/src/btBulletDynamicsAll.cpp")
target_include_directories(web_bullet SYSTEM PUBLIC "${BULLET_DIR}/src")
target_compile_options(web_bullet PRIVATE -w -Wno-error)

# One connection, one thread; WAL needs shared memory the browser does not have.
add_library(web_sqlite STATIC "${SQLITE_DIR}/sqlite3.c")
target_include_directories(web_sqlite SYSTEM PUBLIC "${SQLITE_DIR}")
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_WAL SQLITE_OMIT_LOAD_EXTENSION
                                              SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(web_sqlite PRIVATE -w -Wno-error)

# The QR codes of the receive screen: the library's own files, without its command-line tool.
set(QRENCODE_SOURCES)
foreach(f bitstream mask mmask mqrspec qrencode qrinput qrspec rsecc split)
  list(APPEND QRENCODE_SOURCES "${QRENCODE_DIR}/${f}.c")
endforeach()
add_library(web_qrencode STATIC ${QRENCODE_SOURCES})
target_include_directories(web_qrencode SYSTEM PUBLIC "${QRENCODE_DIR}")
target_compile_definitions(web_qrencode PRIVATE STATIC_IN_RELEASE=static MAJOR_VERSION=4 MINOR_VERSION=1
                                                MICRO_VERSION=1 VERSION="4.1.1")
target_compile_options(web_qrencode PRIVATE -w -Wno-error)

# The engine's modules that the browser has (engine/Modules.cmake), in one program with the game.
include(${CMAKE_SOURCE_DIR}/engine/Modules.cmake)
set(WEB_ENGINE_SOURCES)
foreach(m ${ENGINE_MODULE_LIST})
  if("web" IN_LIST ${m}_PLATFORMS)
    list(APPEND WEB_ENGINE_SOURCES ${${m}_WEB_SOURCES})
  endif()
endforeach()
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/apps/chaserun/*.cpp)

add_executable(chaserun ${WEB_ENGINE_SOURCES} ${WEB_GAME_SOURCES} ${WEB_APP_SOURCES})
target_include_directories(chaserun PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(chaserun SYSTEM BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/engine/platform/web/compat
                           "${WEB_SYSTEM_HEADERS}")
# The game catches what bad input throws (JSON, numbers), so exceptions stay on.
target_compile_options(chaserun PRIVATE -fexceptions -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
target_compile_definitions(chaserun PRIVATE CHASERUN_SOURCE_DIR="/chaserun")
target_link_libraries(chaserun PRIVATE web_bullet web_sqlite web_qrencode)
# The page's files get a folder of their own, the one the service serves: nothing else of the
# build (CMake's files, the Debian sources) can be fetched from it.
set(WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set_target_properties(chaserun PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_PAGE_DIR})
# The heavy headers most files read, parsed once for the whole program: it keeps the build
# within its CPU budget. (Unlike a batch build, no two files' file-local names can meet.)
target_precompile_headers(chaserun PRIVATE <nlohmann/json.hpp> <algorithm> <functional> <map> <memory> <optional>
                          <string> <unordered_map> <vector> "${CMAKE_SOURCE_DIR}/engine/core/Component.h")

set(WEB_DIR ${CMAKE_SOURCE_DIR}/engine/platform/web)
# The content sits in the packed file system where the desktop finds it beside the sources,
# the fonts where the system keeps them.
set(WEB_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(chaserun PRIVATE
  -fexceptions -sENVIRONMENT=web -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS']" "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs']"
  --pre-js ${WEB_DIR}/shell/pre.js
  "--preload-file=${CMAKE_SOURCE_DIR}/resources@/chaserun/resources"
  "--preload-file=${WEB_FONTS}/DejaVuSans.ttf@${WEB_FONTS}/DejaVuSans.ttf"
  "--preload-file=${WEB_FONTS}/DejaVuSans-Bold.ttf@${WEB_FONTS}/DejaVuSans-Bold.ttf")
set_property(TARGET chaserun APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/shell/pre.js)

# The game's own code with AddressSanitizer (tools/web/build --asan): a report goes to the
# page's console and stops the program. Asyncify's saved stacks grow with the checks.
option(CHASERUN_WEB_ASAN "build the page with AddressSanitizer" OFF)
if(CHASERUN_WEB_ASAN)
  target_compile_options(chaserun PRIVATE -fsanitize=address)
  target_link_options(chaserun PRIVATE -fsanitize=address -sASYNCIFY_STACK_SIZE=262144)
endif()

# The page beside the program: the page, its app manifest and icons, and the service worker
# that keeps them all for a start with no network (after every build: its version is the hash
# of the files).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(WEB_ICONS ${WEB_PAGE_DIR}/icon-192.png ${WEB_PAGE_DIR}/icon-512.png)
add_custom_command(OUTPUT ${WEB_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_PAGE_DIR}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web/icons ${WEB_PAGE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/icons VERBATIM)
# (Commas between the names: a list's semicolons do not survive a custom command.)
set(WEB_PAGE_FILES index.html,manifest.webmanifest,icon-192.png,icon-512.png,chaserun.js,chaserun.wasm,chaserun.data)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_DIR}/shell/index.html ${WEB_DIR}/shell/manifest.webmanifest
          ${WEB_PAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -DPAGE=${WEB_PAGE_DIR} -DTEMPLATE=${WEB_DIR}/shell/sw.js "-DFILES=${WEB_PAGE_FILES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/web/ServiceWorker.cmake
  DEPENDS ${WEB_ICONS} VERBATIM)
add_dependencies(web_page chaserun)
