/* The calculator's two operations. */
int add(int a, int b);
int mul(int a, int b);
