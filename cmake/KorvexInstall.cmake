# What `cmake --install` puts under the prefix: libkorvex (shared and static), its public header,
# a pkg-config file and a CMake package. Nothing else of the project is installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/korvex)
set(KORVEX_PACKAGE_FILES ${PROJECT_BINARY_DIR}/package)

# Users see korvex::korvex (the shared library) and korvex::korvex_static.
set_target_properties(korvex_shared PROPERTIES EXPORT_NAME korvex)
set_target_properties(korvex_static PROPERTIES EXPORT_NAME korvex_static)

install(TARGETS korvex_shared korvex_static EXPORT korvexTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korvex/korvex.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvex)

install(EXPORT korvexTargets NAMESPACE korvex:: DESTINATION ${KORVEX_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/korvexConfig.cmake.in
  ${KORVEX_PACKAGE_FILES}/korvexConfig.cmake INSTALL_DESTINATION ${KORVEX_CMAKE_DIR})
write_basic_package_version_file(${KORVEX_PACKAGE_FILES}/korvexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${KORVEX_PACKAGE_FILES}/korvexConfig.cmake
  ${KORVEX_PACKAGE_FILES}/korvexConfigVersion.cmake DESTINATION ${KORVEX_CMAKE_DIR})

# korvex.pc names absolute paths, and the prefix is known for sure only when installing
# (`cmake --install --prefix` may change it), so the file is made then.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(KORVEX_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(KORVEX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
install(CODE "
  set(KORVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(KORVEX_PC_LIBDIR [[${KORVEX_PC_LIBDIR}]])
  set(KORVEX_PC_INCLUDEDIR [[${KORVEX_PC_INCLUDEDIR}]])
  set(KORVEX_PC_VERSION ${PROJECT_VERSION})
  configure_file([[${CMAKE_CURRENT_LIST_DIR}/korvex.pc.in]] [[${KORVEX_PACKAGE_FILES}/korvex.pc]]
    @ONLY)
")
install(FILES ${KORVEX_PACKAGE_FILES}/korvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
