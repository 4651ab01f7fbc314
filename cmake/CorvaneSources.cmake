# Sources are listed, not globbed. A changed list is a changed CMake file, and that is what
# makes Qt's moc step run again for the target; with a glob, a new Q_OBJECT header left the
# target linking without its meta-object until the moc step was forced by hand.
#
# The lists stay whole by this check: it globs `dir` at every build (only to compare) and
# stops, naming the file, when a .cpp or .h there is missing from the listed paths (relative
# to `dir`). A listed file that is gone fails on its own ("Cannot find source file").
function(corvane_check_listed dir)
  file(GLOB_RECURSE present CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp ${dir}/*.h)
  list(REMOVE_ITEM present ${ARGN})
  if(present)
    list(JOIN present "\n  " missing)
    message(FATAL_ERROR "Not in the source list of ${CMAKE_CURRENT_LIST_FILE}:\n  ${missing}")
  endif()
endfunction()
