/* After inclusion, the preprocessor replaces the token needle with 1. */
#define needle 1
