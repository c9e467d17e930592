# km_linux_install(<program>...): `cmake --install` puts the programs in bin/, their menu entries
# in share/applications/ (with the installed program's full path) and the program icon (16 to
# 256 pixels and scalable) in the hicolor theme, where Linux desktops look for them; a manual
# page for each program in man1, the player's guide for Linux and the copyright in
# share/doc/keymapper/.
# share/keymapper/ beside bin/ tells the programs that they are installed copies, which keep
# their settings in $XDG_CONFIG_HOME/keymapper/ (platform/posix/SettingsFolder.h).
#
# The install first builds what it installs, so that it works after a build of one program
# alone (tools/run-keymapper.sh builds only the program it starts).
include(GNUInstallDirs)
function(km_linux_install)
  # The manual pages, compressed as Debian keeps them (-n: no name or time inside, so the
  # same sources give the same bytes).
  set(manual_pages)
  foreach(program ${ARGN})
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/linux/${program}.1 > ${page}
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/linux/${program}.1)
    list(APPEND manual_pages ${page})
  endforeach()
  add_custom_target(keymapper_manual_pages ALL DEPENDS ${manual_pages})

  set(targets ${ARGN} keymapper_manual_pages)
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\"
                            --config \"\${CMAKE_INSTALL_CONFIG_NAME}\" --target ${targets}
                    RESULT_VARIABLE km_build_result)
    if(NOT km_build_result EQUAL 0)
      message(FATAL_ERROR \"building what the install needs failed\")
    endif()")
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright
                ${PROJECT_SOURCE_DIR}/packaging/linux/使用说明.txt
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/README.installed
          DESTINATION ${CMAKE_INSTALL_DATADIR}/keymapper RENAME README)
  foreach(program ${ARGN})
    install(CODE "
      set(KM_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/apps/linux/${program}.desktop.in\")
      set(KM_DESKTOP_PROGRAM \"${program}\")
      set(KM_DESKTOP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
      set(KM_DESKTOP_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
      set(KM_DESKTOP_OUTPUT_DIR \"${CMAKE_CURRENT_BINARY_DIR}/menu-entries\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")")
  endforeach()

  # The icon as tools/make-pictures.py draws it at each size a desktop asks for, and scalable.
  foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/keymapper-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME keymapper.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/keymapper.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endfunction()
