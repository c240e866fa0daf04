/* Old-style definitions, as older code bases still hold them. */
#include <stdio.h>

int
power(base, n)
int base, n;
{
    int p;

    for (p = 1; n > 0; --n)
        p = p * base;
    return p;
}

char *
copy(to, from)
char *to;
register char *from;
{
    char *start = to;
    while ((*to++ = *from++) != '\0')
        ;
    return start;
}

main()
{
    printf("%d\n", power(2, 10));
    return 0;
}
