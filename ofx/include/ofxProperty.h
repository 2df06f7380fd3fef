/* OpenFX C API: the property suite, through which every object's named,
 * typed, multi-dimensional values are read and written. */
#ifndef OSTREL_OFX_PROPERTY_H
#define OSTREL_OFX_PROPERTY_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxPropertySuite "OfxPropertySuite"

/* Function order is ABI. Single-value calls take a dimension index; the
 * ...N calls read or write dimensions 0..count-1. Strings returned by the
 * getters stay owned by the host. */
typedef struct OfxPropertySuiteV1 {
  OfxStatus (*propSetPointer)(OfxPropertySetHandle properties,
                              const char *property, int index, void *value);
  OfxStatus (*propSetString)(OfxPropertySetHandle properties,
                             const char *property, int index,
                             const char *value);
  OfxStatus (*propSetDouble)(OfxPropertySetHandle properties,
                             const char *property, int index, double value);
  OfxStatus (*propSetInt)(OfxPropertySetHandle properties,
                          const char *property, int index, int value);

  OfxStatus (*propSetPointerN)(OfxPropertySetHandle properties,
                               const char *property, int count,
                               void *const *value);
  OfxStatus (*propSetStringN)(OfxPropertySetHandle properties,
                              const char *property, int count,
                              const char *const *value);
  OfxStatus (*propSetDoubleN)(OfxPropertySetHandle properties,
                              const char *property, int count,
                              const double *value);
  OfxStatus (*propSetIntN)(OfxPropertySetHandle properties,
                           const char *property, int count, const int *value);

  OfxStatus (*propGetPointer)(OfxPropertySetHandle properties,
                              const char *property, int index, void **value);
  OfxStatus (*propGetString)(OfxPropertySetHandle properties,
                             const char *property, int index, char **value);
  OfxStatus (*propGetDouble)(OfxPropertySetHandle properties,
                             const char *property, int index, double *value);
  OfxStatus (*propGetInt)(OfxPropertySetHandle properties,
                          const char *property, int index, int *value);

  OfxStatus (*propGetPointerN)(OfxPropertySetHandle properties,
                               const char *property, int count, void **value);
  OfxStatus (*propGetStringN)(OfxPropertySetHandle properties,
                              const char *property, int count, char **value);
  OfxStatus (*propGetDoubleN)(OfxPropertySetHandle properties,
                              const char *property, int count, double *value);
  OfxStatus (*propGetIntN)(OfxPropertySetHandle properties,
                           const char *property, int count, int *value);

  /* Restores every dimension of the property to its default. */
  OfxStatus (*propReset)(OfxPropertySetHandle properties,
                         const char *property);
  /* Number of dimensions the property currently has. */
  OfxStatus (*propGetDimension)(OfxPropertySetHandle properties,
                                const char *property, int *count);
} OfxPropertySuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_PROPERTY_H */
