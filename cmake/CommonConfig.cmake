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
