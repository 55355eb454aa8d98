# The manuals' checks (tests/docs/): no path of one machine, a short README, links that
# resolve, and every flag of the programs in docs/usage.md; each also on a small bad tree,
# which it must refuse for each reason.
add_test(NAME docs_check COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/check ${CMAKE_SOURCE_DIR})
add_test(NAME docs_check_refuses_a_bad_tree COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/check
                                                    ${CMAKE_SOURCE_DIR}/tests/docs/bad)
set_tests_properties(docs_check_refuses_a_bad_tree PROPERTIES
  PASS_REGULAR_EXPRESSION "README.md:2:.*usage.md:3:.*one machine.*more than 150.*missing.md, which does not exist")
set(documented_programs $<TARGET_FILE:chaserun> $<TARGET_FILE:level-export> $<TARGET_FILE:level-test>
    $<TARGET_FILE:content-check>)
if(TARGET nft-service)
  list(APPEND documented_programs $<TARGET_FILE:nft-service> $<TARGET_FILE:nft-service>:admin
       $<TARGET_FILE:nft-service>:mailbox)
endif()
add_test(NAME docs_every_flag_in_usage COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/flags
                                               ${CMAKE_SOURCE_DIR}/docs/usage.md ${documented_programs})
add_test(NAME docs_every_flag_in_usage_refuses_a_missing_one
         COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/flags ${CMAKE_SOURCE_DIR}/tests/docs/bad/docs/usage.md
                 ${CMAKE_SOURCE_DIR}/tests/docs/bad/fake-program)
set_tests_properties(docs_every_flag_in_usage_refuses_a_missing_one PROPERTIES
  PASS_REGULAR_EXPRESSION "fake-program offers --frobnicate, which .* does not document")
