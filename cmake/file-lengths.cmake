# No file of service/ over 600 lines (its sources and the console's page), no function of it
# over 60, and each script's own check on a small tree.
add_test(NAME service_file_lengths COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/file-lengths service
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME file_lengths_script COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/file_lengths_test.py
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME service_function_lengths COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/function-lengths service
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME function_lengths_script COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/function_lengths_test.py
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
