# A Debian package of the program: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME juanxia)
set(CPACK_PACKAGE_VENDOR "Juanxia developers")
set(CPACK_PACKAGE_CONTACT "Juanxia developers <juanxia@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps Word and Excel documents in named libraries")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program that keeps a person's Word (.doc) and Excel (.xls)\n\
documents in named libraries: a tree of folders and documents built by\n\
hand, stored as one compressed record file plus a folder holding a copy\n\
of every document. The package also holds juanxia-cli, the command-line\n\
companion for scripts: it lists libraries, imports files and folders,\n\
makes, removes, moves and renames folders and documents, and dumps,\n\
checks and exports libraries.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The search reads Word 97-2003 files through catdoc (Excel 97-2003 files through FreeXL,
# a library the package's dependencies name by themselves), and the Chinese text of a PDF in
# a font it does not embed through Poppler's data files. Scans and pictures are recognised
# with the engine's language data (Simplified and Traditional Chinese, English, and the data
# that finds a page's orientation); TIFF pictures are read through Qt's plugin for them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "catdoc, poppler-data, tesseract-ocr-chi-sim, tesseract-ocr-chi-tra, tesseract-ocr-eng, tesseract-ocr-osd, qt6-image-formats-plugins")
# Folders as Debian expects them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The copyright file and the compressed changelog every Debian package carries.
if(UNIX AND NOT APPLE)
    set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
    add_custom_command(OUTPUT ${changelog}
        COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/resources/linux/debian/changelog > ${changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/resources/linux/debian/changelog
        COMMENT "Compressing the package's changelog")
    add_custom_target(juanxia_changelog ALL DEPENDS ${changelog})
    install(FILES ${changelog} resources/linux/debian/copyright DESTINATION share/doc/juanxia)
endif()

include(CPack)
