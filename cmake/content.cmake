# The content generators' own check (tools/content/all --check, on a copy of the tree): C++-free,
# so it runs once, in the plain tree.
if(NOT CHASERUN_SANITIZE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME content_generators_check COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/content/check_test.py)
endif()
