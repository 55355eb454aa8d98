# The manuals' check (tests/docs/check): no path of one machine, a short README, links that
# resolve; and the same check on a small bad tree, which it must refuse for each reason.
add_test(NAME docs_check COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/check ${CMAKE_SOURCE_DIR})
add_test(NAME docs_check_refuses_a_bad_tree COMMAND ${CMAKE_SOURCE_DIR}/tests/docs/check
                                                    ${CMAKE_SOURCE_DIR}/tests/docs/bad)
set_tests_properties(docs_check_refuses_a_bad_tree PROPERTIES
  PASS_REGULAR_EXPRESSION "README.md:2:.*usage.md:3:.*one machine.*more than 150.*missing.md, which does not exist")
