# What `cmake --install` puts where. The host starts `tomarigi` beside its exchange file, and the
# command reads and writes that file beside itself, so it goes to libexec/tomarigi/, away from
# the folders people run programs from; bin/ holds the companion for people, and
# share/doc/tomarigi/ the documents and the user's guides. Included last, when every program's
# target exists.
include(GNUInstallDirs)

install(TARGETS tomarigi RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tomarigi)
if(TARGET tomarigi-cli)
  install(TARGETS tomarigi-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32)
    target_sources(tomarigi-cli PRIVATE ${PROJECT_SOURCE_DIR}/app/tomarigi-cli.rc)
  endif()
endif()
# The documents keep the folders of the sources, so that the README's links and pictures work
# where they are installed.
file(GLOB TOMARIGI_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB TOMARIGI_GUIDES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/README*.txt)
file(GLOB TOMARIGI_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.svg
     ${PROJECT_SOURCE_DIR}/examples/*.png)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${TOMARIGI_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${TOMARIGI_GUIDES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/packaging)
install(FILES ${TOMARIGI_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
