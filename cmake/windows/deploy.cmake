# Lays out the Windows program folder:
#   cmake -DFOLDER= -DBIN= -DPROGRAMS= -DDLLS= -DQT_PLUGINS= -DSTRIP= -P deploy.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
foreach(f IN LISTS PROGRAMS DLLS)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "deploy: ${f} is missing")
  endif()
  file(COPY "${f}" DESTINATION ${FOLDER})
endforeach()
# Pictures, the help page and the firmware when it is there; the translations.
file(COPY ${BIN}/images ${BIN}/files ${BIN}/translations DESTINATION ${FOLDER})
# Qt finds its plugins in these folders beside the executable.
file(COPY ${QT_PLUGINS}/platforms/qwindows.dll DESTINATION ${FOLDER}/platforms)
file(COPY ${QT_PLUGINS}/styles DESTINATION ${FOLDER})
file(GLOB formats ${QT_PLUGINS}/imageformats/*.dll)
file(COPY ${formats} DESTINATION ${FOLDER}/imageformats)
# Without symbols: mingw's libstdc++ alone carries 20 MB of them.
if(STRIP)
  file(GLOB_RECURSE binaries ${FOLDER}/*.exe ${FOLDER}/*.dll)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)
endif()
# The colour slots live in the user's AppData folder; files\ in the folder the
# shortcut starts the studio in is read only to take over the slots an
# earlier studio kept there.
