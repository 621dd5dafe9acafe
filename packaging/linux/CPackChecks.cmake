# Read by cpack before it packs: the .deb's library dependencies come from
# dpkg-shlibdeps, which CPack skips with a mere warning when it (or file, with
# which it finds the programs) is missing. Without them the package would
# depend on the fonts alone.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  foreach(tool dpkg-shlibdeps file)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      message(FATAL_ERROR "${tool} is missing, so the .deb's dependencies cannot be found: "
        "install dpkg-dev and file (cmake/install-deps.sh package)")
    endif()
  endforeach()
endif()
