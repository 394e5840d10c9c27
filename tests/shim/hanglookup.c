/* Loaded with LD_PRELOAD by tests: a name lookup of a host under
 * ".hang.test" hangs for VANTREL_HANG_LOOKUP_SECONDS (20 by default) and then
 * fails, as with a DNS server that never answers. Every other name goes to
 * the C library's own getaddrinfo. A test sees that a lookup is under way
 * through vantrel_hanging_lookups(), the number begun so far. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const char HANGING_SUFFIX[] = ".hang.test";
static int begun = 0;

int vantrel_hanging_lookups(void)
{
    return __atomic_load_n(&begun, __ATOMIC_SEQ_CST);
}

static int hangs(const char *node)
{
    const size_t length = node ? strlen(node) : 0;
    const size_t suffix = sizeof HANGING_SUFFIX - 1;
    return length > suffix && strcmp(node + length - suffix, HANGING_SUFFIX) == 0;
}

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    if (hangs(node)) {
        __atomic_add_fetch(&begun, 1, __ATOMIC_SEQ_CST);
        const char *seconds = getenv("VANTREL_HANG_LOOKUP_SECONDS");
        struct timespec left = {seconds ? atoi(seconds) : 20, 0};
        while (nanosleep(&left, &left) != 0) {
        }
        return EAI_AGAIN;
    }
    typedef int (*real_getaddrinfo)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static real_getaddrinfo real = NULL;
    if (!real)
        real = (real_getaddrinfo)dlsym(RTLD_NEXT, "getaddrinfo");
    return real(node, service, hints, res);
}
