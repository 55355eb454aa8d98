# Fuzz targets (tests/fuzz/*.cpp, libFuzzer): a tree of their own, configured with clang and
# -DCHASERUN_FUZZ=ON (tests/fuzz/run does it). The engine and the game are built with coverage
# for the fuzzer and targets link them as the game does; a target that feeds the NFT service
# (service_targets) links the service library (with coverage) and nothing of the game.
option(CHASERUN_FUZZ "Build the libFuzzer targets of tests/fuzz (needs clang)" OFF)
if(CHASERUN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CHASERUN_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  foreach(module ${ENGINE_MODULES})
    target_compile_options(${module} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  # clang 14 cannot put coverage and UBSan's function-type check into the same coroutine ("Cannot
  # represent a difference across sections"): the NFT layer's coroutines go without that check.
  # (Coverage is a target option, so that the game's precompiled header is built with it too.)
  target_compile_options(game PRIVATE -fsanitize=fuzzer-no-link)
  set(coroutines ${GAME_SOURCES})
  list(FILTER coroutines INCLUDE REGEX "/src/nft/")
  set_source_files_properties(${coroutines} PROPERTIES COMPILE_OPTIONS -fno-sanitize=function)
  target_compile_options(nftservice PRIVATE -fsanitize=fuzzer-no-link)
  # The targets that feed the service link its library; the others the game.
  set(service_targets service_request)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  set(fuzz_targets)
  foreach(source ${fuzz_sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(fuzz_${name} ${source})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    if(name IN_LIST service_targets)
      target_link_libraries(fuzz_${name} PRIVATE nftservice -fsanitize=fuzzer)
    else()
      target_link_libraries(fuzz_${name} PRIVATE ${CHASERUN_LINK} -fsanitize=fuzzer)
    endif()
    list(APPEND fuzz_targets fuzz_${name})
  endforeach()
  add_custom_target(fuzz DEPENDS ${fuzz_targets})
endif()
