# Globbed sources and Qt's moc: when a re-glob adds or removes a file, the target's moc
# step must run again, or a new Q_OBJECT class links without its meta-object. The source
# list is written to a file that changes only with the list, and moc depends on it.
function(corvane_watch_sources target)
  set(sources ${ARGN})
  list(SORT sources)
  list(JOIN sources "\n" content)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${list_file})
endfunction()
