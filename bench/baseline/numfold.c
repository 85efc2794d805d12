/* The digit sum written plainly with scanf and printf, for speed comparisons only. */
#include <stdio.h>

int main(void)
{
    long long sum = 0;
    signed char c;
    printf("Zadejte cislo:");
    if (scanf("%c", (char*)&c) != 1)
        c = '\n';
    while (c != '\n') {
        sum = sum + (c - 48);
        if (scanf("%c", (char*)&c) != 1)
            break;
    }
    printf("numfold je %lld", sum);
    return 0;
}
