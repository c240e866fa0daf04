/* Defines two integers without initializers, so both start at zero. */
int needle;
int other;
