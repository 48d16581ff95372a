# Run by CPack on the staged files, before it makes the Debian package out of
# them. Debian keeps games' executables in /usr/games (`cmake --install` puts
# them in bin/, where ~/.local/bin is on the PATH) and strips the compiler's
# notes from them; a package carries its copyright file and changelog, and
# may tell lintian which of its remarks are meant.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(source ${CPACK_GRAPPLER_PACKAGING_DIR})

file(GLOB executables ${staged}/bin/*)
file(MAKE_DIRECTORY ${staged}/games)
foreach(executable ${executables})
  get_filename_component(name ${executable} NAME)
  execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note ${executable}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${executable} ${staged}/games/${name})
endforeach()
file(REMOVE_RECURSE ${staged}/bin)

set(doc ${staged}/share/doc/tumblefolk)
file(MAKE_DIRECTORY ${doc})
file(COPY ${source}/copyright DESTINATION ${doc})
execute_process(COMMAND gzip -9nc ${source}/changelog OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${staged}/share/lintian/overrides)
file(COPY_FILE ${source}/lintian-overrides ${staged}/share/lintian/overrides/tumblefolk)
