/* What the C translation unit reports about the OpenFX headers, so the C++
 * tests can compare the two languages' views. */
#ifndef OSTREL_TESTS_OFX_API_C_VIEW_H
#define OSTREL_TESTS_OFX_API_C_VIEW_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OfxCLayoutEntry {
  const char *name; /* "Struct.member", or "Struct" for its size */
  size_t value;     /* offsetof, or sizeof for a struct entry */
} OfxCLayoutEntry;

/* A table ending with a NULL name. */
const OfxCLayoutEntry *ofxCLayout(void);

/* 1 when the suite tables built in C from functions with the standard's
 * signatures hold those functions. */
int ofxCSuitesAssignable(void);

#ifdef __cplusplus
}
#endif

#endif
