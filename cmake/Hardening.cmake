# Debian's hardening flags as dpkg-buildflags gives them to every package:
# fortified functions (_FORTIFY_SOURCE), the stack protector, PIE, and a
# read-only relocation table bound at start (RELRO, BINDNOW).
#
# Only the hardening is taken: the optimisation and debug flags stay those of
# the build type, and the path-mapping flags (which name the build folder)
# are left out so that ccache can share objects between checkouts.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(guardrail_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9sgz]?|g[0-9]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

guardrail_buildflags(CPPFLAGS GUARDRAIL_HARDENING_CPPFLAGS)
guardrail_buildflags(CXXFLAGS GUARDRAIL_HARDENING_CXXFLAGS)
guardrail_buildflags(LDFLAGS GUARDRAIL_HARDENING_LDFLAGS)
add_compile_options(${GUARDRAIL_HARDENING_CPPFLAGS} ${GUARDRAIL_HARDENING_CXXFLAGS})
add_link_options(${GUARDRAIL_HARDENING_LDFLAGS})
message(STATUS "Hardening: ${GUARDRAIL_HARDENING_CPPFLAGS} ${GUARDRAIL_HARDENING_CXXFLAGS} ${GUARDRAIL_HARDENING_LDFLAGS}")
