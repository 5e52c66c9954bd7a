# The Debian package, made by CPack from the install rule (scripts/package.sh).
# Debian wants the manual page and the changelog compressed, and gzip -n keeps the
# package the same from build to build (no time stamp in the archive).
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(doc vrhatch.1:${CMAKE_SOURCE_DIR}/help/vrhatch.1
            vrhatch-setup.1:${CMAKE_SOURCE_DIR}/help/vrhatch-setup.1
            changelog:${CMAKE_SOURCE_DIR}/packaging/debian/changelog
            README.md:${CMAKE_SOURCE_DIR}/README.md)
  string(REPLACE ":" ";" doc "${doc}")
  list(GET doc 0 name)
  list(GET doc 1 source)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS ${source})
  list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

install(FILES ${CMAKE_BINARY_DIR}/vrhatch.1.gz ${CMAKE_BINARY_DIR}/vrhatch-setup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz
              ${CMAKE_BINARY_DIR}/README.md.gz
              ${CMAKE_SOURCE_DIR}/packaging/systemd/watch-example.conf
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vrhatch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantrel Software")
set(CPACK_PACKAGE_CONTACT "Vantrel Software <vrhatch@vantrel.software>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vantrel TIC Hatcher: hatch files into FidoNet file echoes")
set(CPACK_PACKAGE_DESCRIPTION "vrhatch writes a TIC control file (area tag, file, description, CRC-32)
into the TIC directory of the Vantrel suite, where the suite's tosser picks
it up and forwards the file to the area's links. It hatches from the
command line, from a batch list, or from a full-screen text-mode form that
offers the areas of the suite's shared area database, on one node or as a
station of a multi-node BBS.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The archive library is loaded when first needed, out of the computed dependencies' sight.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive${ARCHIVE_SONAME_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Makes the watch service's system user.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian's policy: every directory 0755, files 0644, programs 0755, owned by root.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
include(CPack)
