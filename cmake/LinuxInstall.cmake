# km_linux_install(<program>...): `cmake --install` puts the programs in bin/, their menu entries
# in share/applications/ (with the installed program's full path) and the program icon (from the
# icon file both backends use, 16 and 32 pixels) in the hicolor theme, where Linux desktops look
# for them. share/keymapper/ beside bin/ tells the programs that they are installed copies, which
# keep their settings in $XDG_CONFIG_HOME/keymapper/ (platform/posix/SettingsFolder.h).
#
# The install first builds what it installs, so that it works after a build of one program
# alone (tools/run-keymapper.sh builds only the program it starts).
include(GNUInstallDirs)
function(km_linux_install)
  set(targets ${ARGN} keymapper_icons)
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\"
                            --config \"\${CMAKE_INSTALL_CONFIG_NAME}\" --target ${targets}
                    RESULT_VARIABLE km_build_result)
    if(NOT km_build_result EQUAL 0)
      message(FATAL_ERROR \"building what the install needs failed\")
    endif()")
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

  find_program(KM_MAGICK convert REQUIRED)
  set(icon ${PROJECT_SOURCE_DIR}/resources/keymapper.ico)
  set(icons)
  foreach(layer_size 0:16 1:32)
    string(REPLACE ":" ";" pair ${layer_size})
    list(GET pair 0 layer)
    list(GET pair 1 size)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/keymapper.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
      COMMAND ${KM_MAGICK} "${icon}[${layer}]" PNG32:${png}
      DEPENDS ${icon} VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons ${png})
  endforeach()
  add_custom_target(keymapper_icons ALL DEPENDS ${icons})
endfunction()
