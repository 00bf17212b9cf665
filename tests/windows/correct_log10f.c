/* Preloaded into the Linux runner to give the plug-in the same
 * single-precision log10 as the Windows build, whose runtime (mingw-w64)
 * computes log10f by rounding the double-precision log10: correctly rounded
 * in practice. glibc's log10f is faithful but not correctly rounded: on about
 * one input in six it answers one or two units in the last place away. It is
 * the one runtime function whose answers differ on the values the engine
 * passes, so with this in place the Linux and Windows builds must produce the
 * same samples. */
#include <math.h>

float log10f(float x) {
  return (float)log10((double)x);
}
