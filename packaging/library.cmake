# libjoinbase-screen: the screen library with the layers it stands on, in one library, as
# other programs and ours link it. Shared (BUILD_SHARED_LIBS), it shows only what the
# headers mark JB_API, never an instance of the standard library (joinbase-screen.map),
# under the SONAME libjoinbase-screen.so.${JOINBASE_SCREEN_SOVERSION}; otherwise it is an
# archive. The layers themselves stay archives, which the tests link.

# The layers: every archive of ours that the screen library and the session link.
set(layers)
set(linked jb_screen_library jb_app_session)
list(LENGTH linked left)
while(left GREATER 0)
  list(POP_FRONT linked target)
  if(TARGET ${target} AND NOT target IN_LIST layers)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(below ${target} LINK_LIBRARIES)
    if(type STREQUAL STATIC_LIBRARY AND NOT imported)
      list(APPEND layers ${target})
      if(below)
        list(APPEND linked ${below})
      endif()
    endif()
  endif()
  list(LENGTH linked left)
endwhile()
if(JOINBASE_SHARED)
  add_library(joinbase_screen SHARED)
else()
  add_library(joinbase_screen STATIC)
endif()
foreach(layer ${layers})
  target_sources(joinbase_screen PRIVATE $<TARGET_OBJECTS:${layer}>)
endforeach()
# Position-independent, for the shared library, and so that a program can put the archive
# into a shared library of its own.
set_target_properties(${layers} joinbase_screen PROPERTIES POSITION_INDEPENDENT_CODE ON)
set_target_properties(joinbase_screen PROPERTIES OUTPUT_NAME joinbase-screen
  EXPORT_NAME screen_library VERSION ${PROJECT_VERSION} SOVERSION ${JOINBASE_SCREEN_SOVERSION})

# A program includes <joinbase/...>, so none of our folders (screen/, app/ ...) can stand
# for one of its own.
target_include_directories(joinbase_screen PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(joinbase_screen PUBLIC cxx_std_20)
# The backends keep their pace in a thread; the terminal one draws through ncursesw.
find_package(Threads REQUIRED)
target_link_libraries(joinbase_screen PUBLIC Threads::Threads PRIVATE joinbase::ncursesw)
if(JOINBASE_SHARED)
  set(exports ${CMAKE_CURRENT_SOURCE_DIR}/joinbase-screen.map)
  target_link_options(joinbase_screen PRIVATE LINKER:--version-script=${exports}
    LINKER:--no-undefined)
  set_property(TARGET joinbase_screen APPEND PROPERTY LINK_DEPENDS ${exports})
endif()
