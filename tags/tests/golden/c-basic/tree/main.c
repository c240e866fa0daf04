/* A small program: definitions, declarations and things that only look like them. */
#include <stdio.h>
#include "util.h"

#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define BLOCK(x) do { \
    x; \
  } while (0)

static int counter;          /* not a function */
static int helper(int x);    /* a prototype: no tag */
int (*callback)(int);        /* a pointer to a function */

static int helper(int x)
{
    if (x > 0) {             /* a statement, not a definition */
        return MAX(x, 1);
    }
    while (x < 0) { x++; }
    switch (x) { default: break; }
    return sizeof(int);
}

/* int commented(void) { } */
// int alsoCommented(void) { }

int old_style(a, b)
    int a;
    char *b;
{
    return a + (b != 0);
}

const char *brace_text(void) { return "}{"; }

char brace_char(void) { return '{'; }
int after_char(void)
{
    return 1;
}

int
main(int argc, char **argv)
{
    printf("%d\n", helper(argc) + counter);
    return 0;
}
