# Globbed sources and Qt's moc: when a re-glob adds or removes a file, the target's moc
# step must run again, or a new Q_OBJECT class links without its meta-object. Ninja only
# re-runs moc when its stamp is missing or a header it already read changed, so a changed
# source list removes the stamp.
function(corvane_watch_sources target)
  set(sources ${ARGN})
  list(SORT sources)
  list(JOIN sources "\n" content)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${content}\n")
    file(WRITE ${list_file} "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
