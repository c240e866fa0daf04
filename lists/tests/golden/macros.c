/* Macros that look like calls stand before and between definitions. */
#include "config.h"

DECLARE_MODULE(widgets)
EXPORT_SYMBOL(widget_count);

static LIST_HEAD(widget_list);

#if defined(HAVE_LOCKS)
static spinlock_t widget_lock;
#endif

/* Expands to a bare for header, so the block after it is the loop body; a null from first_widget
   or next_widget ends it. */
#define FOR_EACH_WIDGET(w) \
    for ((w) = first_widget(); (w); (w) = next_widget(w))

static int widget_count(void)
{
    struct widget *w;
    int n = 0;
    FOR_EACH_WIDGET(w) {
        n++;
    }
    return n;
}

int __init widget_init(void)
{
    INIT_LIST_HEAD(&widget_list);
    return 0;
}

MODULE_LICENSE("GPL");

void __attribute__((noinline)) widget_trace(const char *fmt, ...)
{
    (void)fmt;
}

static inline int
widget_valid(const struct widget *w)
{
    /* The null test comes first, so a null w is never dereferenced. */
    return w && w->magic == WIDGET_MAGIC;
}
