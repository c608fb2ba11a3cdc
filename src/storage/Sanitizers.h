#pragma once
// JUANXIA_ADDRESS_SANITIZER is defined in a build with AddressSanitizer, which reserves
// terabytes of address space for itself: such a build cannot limit a process's address space.
#if defined(__SANITIZE_ADDRESS__)
#define JUANXIA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JUANXIA_ADDRESS_SANITIZER 1
#endif
#endif
