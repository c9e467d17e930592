# km_linux_install(<program>...): `cmake --install` puts the programs in bin/, their menu entries
# in share/applications/ and the program icon (from the Windows icon file, 16 and 32 pixels) in
# the hicolor theme, where Linux desktops look for them. share/keymapper/ beside bin/ tells the
# programs that they are installed copies, which keep their settings in
# $XDG_CONFIG_HOME/keymapper/ (platform/gtk/services/SettingsFolder.h).
include(GNUInstallDirs)
function(km_linux_install)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/README.installed
          DESTINATION ${CMAKE_INSTALL_DATADIR}/keymapper RENAME README)
  foreach(program ${ARGN})
    install(FILES ${PROJECT_SOURCE_DIR}/apps/linux/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endforeach()

  find_program(KM_MAGICK convert REQUIRED)
  set(icon ${PROJECT_SOURCE_DIR}/platform/win32/resources/keymapper.ico)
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
