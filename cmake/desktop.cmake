# What a desktop installs: the program, its menu entry and icon, the software
# centre's metadata; and the Debian package made of them (cpack -G DEB).
include(GNUInstallDirs)

# Kept with its capital (appstreamcli's pedantic note): renaming it would rename the
# installed menu entry, icon and metadata, and menus holding the old name lose it.
set(TILLORY_APP_ID com.norvale.Tillory)
set(TILLORY_RELEASE_DATE 2026-12-15)   # the date of the release named by the project version
set(TILLORY_HOMEPAGE "https://www.norvale.com/tillory" CACHE STRING
    "Home page; the metadata's screenshots are the docs/ pictures under it")
set(TILLORY_MAINTAINER "Norvale <tillory@norvale.com>" CACHE STRING "Maintainer of the Debian package")

target_compile_definitions(tillory PRIVATE TILLORY_APP_ID="${TILLORY_APP_ID}")

set(desktop_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop)
set(icon_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons)
set(doc_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources/doc)
configure_file(${desktop_dir}/${TILLORY_APP_ID}.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/${TILLORY_APP_ID}.metainfo.xml @ONLY)

install(TARGETS tillory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tillory_pdfa LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tillory)
install(FILES ${desktop_dir}/${TILLORY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TILLORY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The saved records' type (invoice_*.json), which the menu entry opens. Debian's
# shared-mime-info brings it into the database when the package is installed.
install(FILES ${desktop_dir}/${TILLORY_APP_ID}.mime.xml RENAME ${TILLORY_APP_ID}.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${icon_dir}/${TILLORY_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the changelog, compressed as Debian wants them.
execute_process(COMMAND date -u -R -d "${TILLORY_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TILLORY_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${doc_dir}/tillory.1 ${CMAKE_CURRENT_BINARY_DIR}/doc/tillory.1 @ONLY)
configure_file(${doc_dir}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
foreach(doc tillory.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/${doc}.gz
    COMMAND gzip -n -9 -f -k ${CMAKE_CURRENT_BINARY_DIR}/doc/${doc}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/${doc})
endforeach()
add_custom_target(tillory_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/tillory.1.gz ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
add_dependencies(tillory tillory_docs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/tillory.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tillory)
# The licence, in the form Debian's tools read (GPL-3.0-or-later; the full text is LICENSE).
configure_file(${doc_dir}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tillory)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${icon_dir}/${size}.png RENAME ${TILLORY_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tillory)
set(CPACK_PACKAGE_VENDOR Norvale)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${TILLORY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price list, clients and proforma invoices as PDF")
set(CPACK_PACKAGE_DESCRIPTION
    "An invoicing program for a small business: keep a price list and a
register of clients, compose invoices for them from the price list, and
write each invoice as an A4 proforma PDF. Five interface languages
(English, Serbian, German, Spanish, Chinese), eleven currencies; the data
are plain JSON files in a folder of the user's own.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TILLORY_HOMEPAGE}")
# Libraries come from the binary; the texts of every language (and the printed
# invoice's other scripts) need these fonts, and
# the standard buttons in German, Spanish and Chinese need Qt's translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2, fonts-noto-cjk, fonts-noto-color-emoji, fonts-noto-core, hyphen-de, hyphen-en-gb, hyphen-es, hyphen-sr, qttranslations5-l10n")
# The menu entry asks xdg-user-dir for the desktop's Documents folder; without it,
# ~/Documents. Send by e-mail opens the mail program through xdg-email; without
# it, the window says where the files to attach are.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-user-dirs, xdg-utils")
include(CPack)
