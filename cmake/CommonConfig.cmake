# One place for the compiler settings every target of the project shares.
add_library(juanxia_flags INTERFACE)
target_compile_features(juanxia_flags INTERFACE cxx_std_20)
target_compile_definitions(juanxia_flags INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060000)
target_compile_options(juanxia_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wcast-qual -Wformat=2)
# MinGW's compiler warns that Qt's headers redeclare some of Qt's own functions without the
# import mark (qHash of QLocale): nothing of this program's.
if(MINGW)
    target_compile_options(juanxia_flags INTERFACE -Wno-attributes)
endif()
if(JUANXIA_WERROR)
    target_compile_options(juanxia_flags INTERFACE -Werror)
endif()
if(JUANXIA_SANITIZE)
    target_compile_options(juanxia_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(juanxia_flags INTERFACE -fsanitize=address,undefined)
endif()

# On Windows every executable (the program, its helpers, the tests) carries the manifest that
# sets its code page to UTF-8: add ${JUANXIA_EXE_RESOURCES} to its sources.
set(JUANXIA_EXE_RESOURCES "")
if(WIN32)
    enable_language(RC)
    set(JUANXIA_MANIFEST ${CMAKE_SOURCE_DIR}/resources/windows/juanxia.manifest)
    configure_file(${CMAKE_SOURCE_DIR}/resources/windows/manifest.rc.in
        ${CMAKE_BINARY_DIR}/juanxia-manifest.rc @ONLY)
    set(JUANXIA_EXE_RESOURCES ${CMAKE_BINARY_DIR}/juanxia-manifest.rc)
    set_source_files_properties(${JUANXIA_EXE_RESOURCES} PROPERTIES
        OBJECT_DEPENDS ${JUANXIA_MANIFEST})
endif()
