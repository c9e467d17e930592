# Run by `cmake --install` (cmake/LinuxInstall.cmake): writes a program's menu entry with the
# full path of the program as installed, so that the desktop starts it whatever its PATH holds.
# In: KM_DESKTOP_TEMPLATE, KM_DESKTOP_PROGRAM, KM_DESKTOP_BINDIR, KM_DESKTOP_DATADIR (relative to
# the prefix or absolute), KM_DESKTOP_OUTPUT_DIR (a folder of the build).
foreach(variable BINDIR DATADIR)
  if(IS_ABSOLUTE "${KM_DESKTOP_${variable}}")
    set(${variable} "${KM_DESKTOP_${variable}}")
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${KM_DESKTOP_${variable}}")
  endif()
endforeach()
set(program "${BINDIR}/${KM_DESKTOP_PROGRAM}")

# Exec= takes a path as it is when it holds no reserved character; otherwise in double quotes,
# with \ " ` $ escaped there, and every backslash doubled again as the file's string type asks.
# A % is always doubled.
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(KM_DESKTOP_EXEC "${program}")
else()
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(KM_DESKTOP_EXEC "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" KM_DESKTOP_EXEC "${KM_DESKTOP_EXEC}")

set(entry "${KM_DESKTOP_OUTPUT_DIR}/${KM_DESKTOP_PROGRAM}.desktop")
configure_file("${KM_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL "${entry}" DESTINATION "${DATADIR}/applications")
