/* Declares the integer main.c defines, without reserving storage for it. */
extern int needle;
