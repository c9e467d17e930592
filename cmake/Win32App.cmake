# km_win32_app(<target>): makes <target> a Windows GUI program (its entry point is a plain main,
# which MinGW's start-up code calls for GUI programs too) and links the program's resources (icon, pictures, manifest) into it.
function(km_win32_app target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_libraries(${target} PRIVATE km_win32_resources)
endfunction()
