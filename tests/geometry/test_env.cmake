# dipole_add_test() hands its ENVIRONMENT list to gtest_discover_tests,
# which writes every list element as a property argument of its own: only
# the first variable reaches the tests (escaping the separators does not
# survive the generated script). dipole_fix_test_env(<target>) re-applies
# the full headless environment to the discovered tests of a target through
# an include file that CTest reads after the discovered list.
function(dipole_fix_test_env target)
  set(env "SDL_VIDEODRIVER=dummy" "SDL_AUDIODRIVER=dummy"
          "DIPOLE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output"
          "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_env.cmake)
  file(WRITE ${file}
       "if(DEFINED ${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
