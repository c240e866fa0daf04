/* A small module of list helpers. */
#include <stdlib.h>
#include <string.h>

#define MAX_ITEMS 64
// The do-while makes the three steps one statement, so list_reverse can use it as a loop body
// without braces. Each argument is evaluated twice and must have no side effects.
#define SWAP(a, b) do { int t_ = (a); (a) = (b); (b) = t_; } while (0)

struct list {
    int count;
    int items[MAX_ITEMS];
};

static int compare_ints(const void *a, const void *b)
{
    const int *x = a, *y = b;
    // Comparing instead of subtracting can't overflow: 3 against 5 gives 0 - 1 = -1, and equal
    // values give 0.
    return (*x > *y) - (*x < *y);
}

struct list *list_new(void)
{
    struct list *l = calloc(1, sizeof *l);
    return l;
}

int list_push(struct list *l, int value) {
    if (l->count >= MAX_ITEMS)
        return -1;
    l->items[l->count++] = value;
    return 0;
}

void list_sort(struct list *l)
{
    qsort(l->items, l->count, sizeof l->items[0], compare_ints);
}

/* int not_a_function(void) { } */
// void neither(void) {}

int list_find(const struct list *l, int value)
{
    int i;
    for (i = 0; i < l->count; i++) {
        if (l->items[i] == value)
            return i;
    }
    return -1;
}

static const char *names[] = { "one", "two", "three" };

const char *
list_name(int i)
{
    return names[i % 3];
}

void list_reverse(struct list *l)
{
    int i, j;
    // With count 0, j starts at -1 and nothing is swapped.
    for (i = 0, j = l->count - 1; i < j; i++, j--)
        SWAP(l->items[i], l->items[j]);
}
