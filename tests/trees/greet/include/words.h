/* Returns a constant string by index; valid indexes are 0 and 1. */
const char *word(int n);
