# The Debian package of the installed player, made by CPack from the install rules
# (scripts/package.sh builds it with Debian's compiler flags and checks it with lintian).

# The files Debian expects of every package. They go into every install, not only the
# package's: share/doc/qor-player/ is where they belong under any prefix, and one install
# tree for all uses keeps the package the same as what the installed-form checks see.
set(QOR_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# Debian wants the changelog compressed at the highest level and without a time stamp (-n),
# so that the same changelog gives the same bytes.
set(QOR_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${QOR_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${QOR_CHANGELOG} ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMAND ${QOR_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${QOR_CHANGELOG}
  VERBATIM)
add_custom_target(qor_package_docs ALL DEPENDS ${QOR_CHANGELOG_GZ})
install(FILES ${QOR_PACKAGING_DIR}/copyright ${QOR_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Everything the install rules take, and no more: the player and the data made in the build
# tree. "all" also holds the benchmarks and the tests, which a package has no use for.
get_property(qor_resource_targets DIRECTORY ${CMAKE_SOURCE_DIR}/resources
             PROPERTY BUILDSYSTEM_TARGETS)
set(qor_installed_parts qor-player qor_package_docs)
foreach(target IN LISTS qor_resource_targets)
  get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
  if(NOT excluded)
    list(APPEND qor_installed_parts ${target})
  endif()
endforeach()
add_custom_target(qor_installed DEPENDS ${qor_installed_parts})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qor-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QOR Player developers")
set(CPACK_PACKAGE_CONTACT "QOR Player developers <qor-player@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/qor-player/qor-player)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Whatever the umask of the one who builds it, the package's folders are rwxr-xr-x.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The executable goes in without its symbols (strip, as `cmake --install --strip` does), and
# without the sections strip leaves that no one reads (the compiler's name, .note), as
# Debian's own packages are stripped.
set(CPACK_STRIP_FILES ON)
set(qor_strip_sections [[
if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                          "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/$<TARGET_FILE_NAME:qor-player>"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
]])
string(CONFIGURE "${qor_strip_sections}" qor_strip_sections @ONLY)
install(CODE "${qor_strip_sections}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QOR_PACKAGE_REVISION})
# Left unset, the architecture is dpkg's own (dpkg --print-architecture).
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact skinned audio player with tabbed playlists")
# CPack puts the summary above this, as the Description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QOR Player is a small audio player for the desktop in the spirit of Winamp.
It starts at once, plays MP3, WAV, WMA, Ogg Vorbis and MIDI files and
internet radio streams, keeps many playlists in tabs and stays out of the
way in the notification area.

Its windows are drawn by skins, two of which come with it. It shows the
music in five styles of visualisation, edits MP3 tags, exports playlists
to HTML and can become the desktop's default program for audio files.
Only one copy runs at a time: opening another file hands it to the
running player.")

# The libraries the player links come from dpkg-shlibdeps. What it cannot see is what
# GStreamer loads by name at run time; without these the player starts but plays nothing:
#  - base: playbin, audioconvert and audioresample, and Ogg Vorbis;
#  - good: audiopanorama and autoaudiosink, which every output is built from, the PulseAudio
#    output, MP3 (mpg123), WAV, ID3 tags and the HTTP source and ICY tags of radio stations.
# Qt's X11 platform plugin ships in libqt6gui6 on Debian 12, so it comes with the libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# The rest of the formats and options, wanted on any ordinary installation:
#  - bad: fluiddec and midiparse play MIDI, with a General MIDI SoundFont the player looks for
#    in the data folders as sounds/sf2/TimGM6mb.sf2, or default-GM.sf2/.sf3;
#  - ugly: the ASF container of WMA files; libav: the WMA decoders (and AAC radio streams);
#  - alsa: the ALSA output of the options' output list;
#  - Qt's own dialog texts in the player's language, and the language names of the tag
#    editor's lyrics page;
#  - xdg-open, through which the player shows a track's folder in the file manager.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-alsa, timgm6mb-soundfont | sf2-soundfont-gm, qt6-translations-l10n, iso-codes, xdg-utils")

# "package_source" (a tarball of the sources) leaves out what is not the sources: the git
# folder and the build folders kept inside the checkout.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/Testing/")

include(CPack)
