# Where `cmake --install` puts the products, and the Debian package made of
# them (`cpack -G DEB`).
#
# Off Windows the tool, the module, the Win32 layer and the frame library
# share one private folder, lib/fxhost, as they share bin/ in the build tree:
# fxhost loads the module from its own folder, and each finds the libraries
# it links beside itself ($ORIGIN). bin/fxhost is a link to lib/fxhost/fxhost,
# so the folder the tool finds itself in is that one. On Windows the DLLs sit
# beside fxhost.exe.
if(WIN32)
  install(TARGETS threshold kelfrm40 RUNTIME DESTINATION bin LIBRARY DESTINATION bin)
  if(TARGET fxhost)
    install(TARGETS fxhost RUNTIME DESTINATION bin)
  endif()
  return()
endif()

set(FX_INSTALL_PRIVATE_DIR lib/fxhost)
set(fx_installed threshold win32 kelfrm40)
if(TARGET fxhost)
  list(APPEND fx_installed fxhost)
endif()
set_target_properties(${fx_installed} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${fx_installed}
  RUNTIME DESTINATION ${FX_INSTALL_PRIVATE_DIR}
  LIBRARY DESTINATION ${FX_INSTALL_PRIVATE_DIR})
if(TARGET fxhost)
  # A relative link, made in the build tree and installed as a link.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
  file(CREATE_LINK ../${FX_INSTALL_PRIVATE_DIR}/fxhost ${CMAKE_BINARY_DIR}/install/fxhost SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install/fxhost DESTINATION bin)
endif()
if(FX_MANPAGE)
  install(FILES ${FX_MANPAGE} DESTINATION share/man/man1)
endif()

set(CPACK_PACKAGE_NAME fxhost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Threshold image effect module and its command-line host")
set(CPACK_PACKAGE_DESCRIPTION "fxhost runs the Threshold effect module over PNG, TIFF, JPEG, PNM, BMP, WebP and GIF files, shows its settings panel and previews it live; with the module, its frame library and the Win32 layer it runs on.")
set(CPACK_PACKAGE_CONTACT "The Threshold maintainers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries' packages from what the binaries link; the faces the panel
# and the preview draw their text with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, fonts-ipafont-gothic")
include(CPack)
