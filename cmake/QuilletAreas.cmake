# One CMake target per area of the library. The areas' objects make up the shared library
# `quillet` and the interface target `quillet_objects`, through which the unit tests and the
# benchmarks link the same objects directly (so that they reach internal units and every
# load-time registration runs). Both targets must exist before the first area is added.

# quillet_add_area(<area> [USES <lower areas>...] [HEADERS <headers>...])
# Compiles every .cpp under src/quillet/<area>/ into the object library quillet_<area>, which
# sees the usage requirements of the areas it USES, and adds the HEADERS (paths under the
# area's folder) to the installed headers of `quillet`. Which area may include which is
# checked by tests/layers/check_layers.py, not by these links.
function(quillet_add_area area)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;HEADERS")
  set(folder ${QUILLET_INCLUDE_ROOT}/quillet/${area})
  set(target quillet_${area})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${target} OBJECT ${sources})
  target_compile_definitions(${target} PRIVATE QUILLET_BUILDING)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${QUILLET_INCLUDE_ROOT}>)
  list(TRANSFORM arg_USES PREPEND quillet_)
  target_link_libraries(${target} PUBLIC ${arg_USES})

  target_link_libraries(quillet PRIVATE ${target})
  target_link_libraries(quillet_objects INTERFACE ${target} $<TARGET_OBJECTS:${target}>)

  list(TRANSFORM arg_HEADERS PREPEND ${folder}/)
  target_sources(quillet PUBLIC FILE_SET HEADERS BASE_DIRS ${QUILLET_INCLUDE_ROOT} FILES ${arg_HEADERS})
endfunction()
