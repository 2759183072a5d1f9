# The release this source tree makes, as the latest entry of the Debian changelog names it:
# the revision of its packaging and its date. The AppStream file, the manual page and the
# package take them from here, so that no date or revision is kept in two places.
set(QOR_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QOR_CHANGELOG})
file(STRINGS ${QOR_CHANGELOG} qor_changelog_lines)

# The package's version is the program's with the revision of its packaging, so that a fix to
# the packaging alone (a dependency, a control field) makes a newer package of the same
# program: the program's own version, which the About box shows and the updater compares,
# stays as it is.
list(GET qor_changelog_lines 0 qor_changelog_head)
string(REGEX MATCH "^qor-player \\(([^)]*)\\)" qor_match "${qor_changelog_head}")
set(qor_changelog_version "${CMAKE_MATCH_1}")
if(qor_changelog_version MATCHES "^${PROJECT_VERSION}-([0-9A-Za-z.+~]+)$")
  set(QOR_PACKAGE_REVISION ${CMAKE_MATCH_1})
else()
  # A warning for everyday builds; scripts/package.sh makes it an error (-Werror=dev).
  message(AUTHOR_WARNING
    "packaging/changelog: the latest entry is for \"${qor_changelog_version}\", not for "
    "${PROJECT_VERSION}-<revision>. Add an entry for this version before making a package.")
  set(QOR_PACKAGE_REVISION 0)
endif()

# The entry's date, from its closing line: " -- Name <address>  Sun, 13 Dec 2026 22:41:18 +0000".
foreach(line IN LISTS qor_changelog_lines)
  if(line MATCHES "^ -- .*>  (.+)$")
    set(qor_changelog_date "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(NOT DEFINED qor_changelog_date)
  message(FATAL_ERROR "packaging/changelog: the latest entry has no closing line with its date")
endif()
execute_process(COMMAND date -u -d "${qor_changelog_date}" +%s
  OUTPUT_VARIABLE QOR_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "@${QOR_RELEASE_EPOCH}" +%F
  OUTPUT_VARIABLE QOR_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
