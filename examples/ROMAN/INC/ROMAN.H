/* Writes n (1 to 3999) as a Roman numeral into buf; returns buf. */
char *roman(int n, char *buf);
