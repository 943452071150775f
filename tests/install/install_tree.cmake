# Installs the build tree into a fresh prefix, so that a header or file the install rules
# leave out cannot be found in what an earlier run put there.
# Usage: cmake -DBUILD_DIR=... -DPREFIX=... [-DCONFIG=...] -P install_tree.cmake
file(REMOVE_RECURSE ${PREFIX})
set(config_option "")
if(CONFIG)
  set(config_option --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${config_option}
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
