/* FreeXL's Windows build includes this header; the name of the system's 8-bit code page. */
#ifndef JUANXIA_LOCALCHARSET_H
#define JUANXIA_LOCALCHARSET_H

#ifdef __cplusplus
extern "C" {
#endif

const char* locale_charset(void);

#ifdef __cplusplus
}
#endif

#endif
