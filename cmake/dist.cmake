# Packages for DOS users: a ZIP and a 1.44 MB floppy image holding the three
# programs and a README.TXT with DOS line ends.
set(DIST_DIR ${CMAKE_BINARY_DIR}/dist)
add_custom_command(
  OUTPUT ${DIST_DIR}/TAM.ZIP ${DIST_DIR}/TAM.IMG
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}/files
  COMMAND ${CMAKE_COMMAND} -E copy ${DOS_OUT_DIR}/TAM-MIX.COM ${DOS_OUT_DIR}/TAM-SET.COM ${DOS_OUT_DIR}/TAM-VOL.COM ${DIST_DIR}/files/
  COMMAND sh -c "sed 's/\$/\\r/' '${CMAKE_SOURCE_DIR}/dist/README.TXT' > '${DIST_DIR}/files/README.TXT'"
  COMMAND ${CMAKE_COMMAND} -E rm -f ${DIST_DIR}/TAM.ZIP ${DIST_DIR}/TAM.IMG
  COMMAND sh -c "cd '${DIST_DIR}/files' && zip -q -X ../TAM.ZIP TAM-MIX.COM TAM-SET.COM TAM-VOL.COM README.TXT"
  COMMAND mformat -C -f 1440 -v TAM -i ${DIST_DIR}/TAM.IMG ::
  COMMAND mcopy -i ${DIST_DIR}/TAM.IMG ${DIST_DIR}/files/TAM-MIX.COM ${DIST_DIR}/files/TAM-SET.COM ${DIST_DIR}/files/TAM-VOL.COM ${DIST_DIR}/files/README.TXT ::
  DEPENDS tam_mix tam_set tam_vol ${CMAKE_SOURCE_DIR}/dist/README.TXT
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${DIST_DIR}/TAM.ZIP ${DIST_DIR}/TAM.IMG)
