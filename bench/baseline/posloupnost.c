/* The sequence statistics written plainly with scanf and printf, for speed comparisons only. */
#include <limits.h>
#include <stdio.h>

int main(void)
{
    int min = INT_MAX, max = INT_MIN, num = -1, last = -1;
    long long sum = 0, count = 0;
    printf("Zadejte posloupnost celych cisel zakoncenou 2 nulami:\n");
    do {
        last = num;
        if (scanf("%d", &num) != 1)
            num = 0;
        if (!(num == 0 && last == 0)) {
            sum = sum + num;
            count = count + 1;
            if (num < min)
                min = num;
            if (num > max)
                max = num;
        }
    } while (last != 0 || num != 0);
    printf("Min: %d\nMax: %d\nPrumer:%f\n", min, max, (double)((long double)sum / count));
    return 0;
}
