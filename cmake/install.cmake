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
file(GLOB TOMARIGI_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/packaging/README*.txt)
install(FILES README.md LICENSE CHANGELOG.md ${TOMARIGI_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
