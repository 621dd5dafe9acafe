# Writes the installer's list of files from the program folder as it was laid
# out: what to install, what the uninstaller removes (that and nothing else,
# so that files the user put in the folder stay) and the size in KiB.
#   cmake -DFOLDER= -DOUT= -P installer-files.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
set(install "")
set(remove "")
set(dirs "")
set(bytes 0)
set(out_dir "-")
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  string(REPLACE "/" "\\" win "${f}")
  if(NOT dir STREQUAL out_dir)
    string(REPLACE "/" "\\" win_dir "${dir}")
    if(dir STREQUAL "")
      string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "  SetOutPath \"$INSTDIR\\${win_dir}\"\n")
      # Every folder on the way, so that each is removed when it is left empty.
      set(d "${dir}")
      while(NOT d STREQUAL "")
        list(APPEND dirs "${d}")
        get_filename_component(d "${d}" DIRECTORY)
      endwhile()
    endif()
    set(out_dir "${dir}")
  endif()
  string(APPEND install "  File \"${FOLDER}/${f}\"\n")
  string(APPEND remove "  Delete \"$INSTDIR\\${win}\"\n")
  file(SIZE "${FOLDER}/${f}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
list(REMOVE_DUPLICATES dirs)
# The deepest first: a folder is removed only once empty.
list(SORT dirs ORDER DESCENDING)
foreach(d IN LISTS dirs)
  string(REPLACE "/" "\\" win "${d}")
  string(APPEND remove "  RMDir \"$INSTDIR\\${win}\"\n")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")
file(WRITE ${OUT}
  "; Written by installer-files.cmake from the program folder.\n"
  "!define KELVANE_SIZE_KIB ${kib}\n"
  "!macro KelvaneInstallFiles\n${install}!macroend\n"
  "!macro KelvaneRemoveFiles\n${remove}!macroend\n")
