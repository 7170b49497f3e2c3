# Run by the install: the installed headers name each other under joinbase/, as a program
# that uses them does, so that with only the include directory on its path it gets ours
# and never a header of its own in a folder of the same name (screen/, app/ ...).
# joinbase_headers: where the headers were installed, relative to the prefix or absolute.
if(NOT IS_ABSOLUTE "${joinbase_headers}")
  set(joinbase_headers "${CMAKE_INSTALL_PREFIX}/${joinbase_headers}")
endif()
file(GLOB_RECURSE headers "$ENV{DESTDIR}${joinbase_headers}/*.h")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  string(REGEX REPLACE "#include \"(pc|screen|dosfile|app)/" "#include \"joinbase/\\1/"
         prefixed "${text}")
  if(NOT prefixed STREQUAL text)
    file(WRITE "${header}" "${prefixed}")
  endif()
endforeach()
