# What `cmake --install` puts where: the programs in bin/, the documents in share/doc/tomarigi/.
# Included last, when every program's target exists.
include(GNUInstallDirs)

install(TARGETS tomarigi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tomarigi-cli)
  install(TARGETS tomarigi-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32)
    target_sources(tomarigi-cli PRIVATE ${PROJECT_SOURCE_DIR}/app/tomarigi-cli.rc)
  endif()
endif()
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
