/* The trajectory table written plainly with scanf and printf, for speed comparisons only. */
#include <math.h>
#include <stdio.h>

int main(void)
{
    int alfa, V0;
    float t = 0, alfaR, V0x, V0y, s, h;
    printf("Zadej uhel hodu:");
    scanf("%d", &alfa);
    printf("Zadej pocatecni rychlost.");
    scanf("%d", &V0);
    alfaR = (float)((long double)alfa * 3.141592 / 180);
    V0x = (float)((long double)cos(alfaR) * V0);
    V0y = (float)((long double)sin(alfaR) * V0);
    printf("T=%.2f s, Vyska=%.2f m, Vzdalenost = %.2f m.\n", t, 0.0, 0.0);
    do {
        t = (float)((long double)t + 0.1);
        h = (float)((long double)V0y * t + ((long double)t * -4.905) * t);
        s = (float)((long double)V0x * t);
        printf("T=%.2f s, Vyska=%.2f m, Vzdalenost = %.2f m.\n", t, h, s);
    } while (h > 0);
    return 0;
}
