# Folder-level include cycles against their allow-list (tools/include-cycles.allow), and the
# script's own check on a small tree. Both read sources only and take well under a second.
add_test(NAME include_cycles COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/include-cycles
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME include_cycles_script COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/include_cycles_test.py
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
