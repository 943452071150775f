# `cmake --install`: the shared library, its installed headers under include/quillet/, the
# `quillet` command when it is built, a CMake package (find_package(Quillet) gives
# Quillet::quillet) and a pkg-config file. Xerces-C is the one dependency a host sees, because
# installed headers include it; libcurl, ICU and zlib are linked privately.
include(CMakePackageConfigHelpers)

set(QUILLET_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillet)

install(TARGETS quillet EXPORT QuilletTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET quillet_cli)
  install(TARGETS quillet_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT QuilletTargets NAMESPACE Quillet:: DESTINATION ${QUILLET_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuilletConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/QuilletConfig.cmake
  INSTALL_DESTINATION ${QUILLET_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuilletConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QuilletConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/QuilletConfigVersion.cmake
  DESTINATION ${QUILLET_PACKAGE_DIR})

# The pkg-config file finds its prefix from where it lies, so the installed tree can be moved
# (or installed with --prefix) and still be found.
set(QUILLET_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUILLET_PKGCONFIG_TO_PREFIX /prefix/${QUILLET_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" QUILLET_PKGCONFIG_TO_PREFIX ${QUILLET_PKGCONFIG_TO_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/quillet.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quillet.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillet.pc DESTINATION ${QUILLET_PKGCONFIG_DIR})
