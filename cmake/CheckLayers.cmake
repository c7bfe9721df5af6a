# Fails when a file of the plain C++ core includes a header of Qt or of the
# layers above it. Run as
#   cmake -DFILES=<a;b;...> -DSTAMP=<file> -P CheckLayers.cmake
# by the build before velmora_core compiles, so a wrong include stops the
# build where it was written rather than surfacing as a link to Qt.
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"]((Q|Qt)[A-Za-z0-9_]*[>/.]|(platform|app|benchmark|animation|cli)/)")
set(faults)
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "${forbidden}")
      list(APPEND faults "  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "src/text, src/engine and src/algorithms link no Qt and include nothing of the GUI:\n${text}")
endif()
file(TOUCH ${STAMP})
