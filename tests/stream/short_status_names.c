/* SPDX-License-Identifier: Apache-2.0 */
/* KESTREL_NO_SHORT_STATUS_NAMES keeps the short status names free for the
 * caller's own; kestrel.h, included after, still defines them.  Compiled
 * only (twice, with and without WITH_VECTOR_HEADER). */
#define KESTREL_NO_SHORT_STATUS_NAMES
#ifdef WITH_VECTOR_HEADER
#include <kestrel_stream.h>
#include <kestrel.h>
_Static_assert(STATUS_OK == KESTREL_STATUS_OK && STATUS_UNSUPPORTED == KESTREL_STATUS_UNSUPPORTED,
               "kestrel.h's names");
#else
enum { STATUS_OK = 7, STATUS_NO_MEMORY = 8 }; /* the caller's own */
#include <kestrel_stream.h>
_Static_assert(STATUS_OK == 7 && KESTREL_STATUS_OK == 0 && KESTREL_STATUS_NO_MEMORY == -13,
               "the caller's names stay theirs");
#endif
int short_status_names_probe(void) { return KESTREL_STATUS_BAD_ARGUMENT; }
