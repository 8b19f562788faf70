# Writes the uninstaller's list of the data it installed (cmake -DSTAGE=... -DOUT=... -P):
# a Delete for each file below the staged skins and lang folders, then an RMDir for each of
# their folders, deepest first, which removes a folder only once nothing else is left in it, so
# a skin or language a user added stays.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/skins/* ${STAGE}/lang/*)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/skins/* ${STAGE}/lang/*)
set(folders skins lang)
foreach(entry ${entries})
  if(IS_DIRECTORY ${STAGE}/${entry})
    list(APPEND folders ${entry})
  endif()
endforeach()
list(SORT files)
# Descending: a folder's own folders come before it.
list(SORT folders ORDER DESCENDING)
set(lines "; Made by uninstall_list.cmake from the staged folder.\n")
foreach(file ${files})
  string(REPLACE "/" "\\" file "${file}")
  string(APPEND lines "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder ${folders})
  string(REPLACE "/" "\\" folder "${folder}")
  string(APPEND lines "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE ${OUT} "${lines}")
